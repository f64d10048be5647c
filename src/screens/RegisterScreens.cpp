#include "screens/RegisterScreens.h"

#include "platform/scene/ComponentRegistry.h"
#include "screens/UIManager.h"

void RegisterScreensComponents() { platform::ComponentRegistry::Register<UIManager>("UIManager"); }
