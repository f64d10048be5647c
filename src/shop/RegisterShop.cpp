#include "shop/RegisterShop.h"

#include "platform/scene/ComponentRegistry.h"
#include "shop/UIMainMenu.h"

void RegisterShopComponents() { platform::ComponentRegistry::Register<UIMainMenu>("UIMainMenu"); }
