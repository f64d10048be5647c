/*
 * Ties each shop component class to a string equal to its class name. Changing a string here
 * breaks templates and scenes that still use the old one.
 */
#include "shop/RegisterShop.h"

#include "platform/scene/ComponentRegistry.h"
#include "shop/UIInGameShop.h"
#include "shop/UIMainMenu.h"
#include "shop/UISetting.h"
#include "shop/UIShop.h"

void RegisterShopComponents() {
    using platform::ComponentRegistry;
    ComponentRegistry::Register<UIMainMenu>("UIMainMenu");
    ComponentRegistry::Register<UISetting>("UISetting");
    ComponentRegistry::Register<UIShop>("UIShop");
    ComponentRegistry::Register<UIInGameShop>("UIInGameShop");
    ComponentRegistry::Register<UIInGameShopButton>("UIInGameShopButton");
}
