/*
 * Ties the shop's component classes to the names that scene data uses, so it has to run before
 * anything naming one is loaded.
 */
#include "shop/RegisterShop.h"

#include "platform/scene/ComponentRegistry.h"
#include "shop/SetPage.h"
#include "shop/UIInGameShop.h"
#include "shop/UIMainMenu.h"
#include "shop/UISetting.h"
#include "shop/UIShop.h"
#include "shop/UISkinButton.h"

void RegisterShopComponents() {
    using platform::ComponentRegistry;
    ComponentRegistry::Register<UIMainMenu>("UIMainMenu");
    ComponentRegistry::Register<UISetting>("UISetting");
    ComponentRegistry::Register<UIShop>("UIShop");
    ComponentRegistry::Register<SetPage>("SetPage");
    ComponentRegistry::Register<UISkinButton>("UISkinButton");
    ComponentRegistry::Register<UIInGameShop>("UIInGameShop");
    // Shares its header with UIInGameShop, so it has no include of its own.
    ComponentRegistry::Register<UIInGameShopButton>("UIInGameShopButton");
}
