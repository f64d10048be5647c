/*
 * Ties each screen component class to the string under which the component registry knows it. A
 * screen class used by a template or scene needs its entry here before that data is loaded.
 */
#include "screens/RegisterScreens.h"

#include "platform/scene/ComponentRegistry.h"
#include "screens/StageButton.h"
#include "screens/StageOrganizer.h"
#include "screens/UIBullet.h"
#include "screens/UICash.h"
#include "screens/UICheckpoint.h"
#include "screens/UIFade.h"
#include "screens/UIGameplay.h"
#include "screens/UILeaveConfirm.h"
#include "screens/UILevel.h"
#include "screens/UILoading.h"
#include "screens/UILose.h"
#include "screens/UIManager.h"
#include "screens/UIPause.h"
#include "screens/UIStageSelect.h"
#include "screens/UITransition.h"
#include "screens/UITutorial.h"
#include "screens/UIVFX.h"
#include "screens/UIWin.h"

void RegisterScreensComponents() {
    using platform::ComponentRegistry;
    // The strings are lookup keys, separate from the C++ class names. Renaming a class leaves its
    // key as it was, while changing a key also means changing the data that refers to it.
    ComponentRegistry::Register<UIManager>("UIManager");
    ComponentRegistry::Register<UITransition>("UITransition");
    ComponentRegistry::Register<UIFade>("UIFade");
    ComponentRegistry::Register<UILoading>("UILoading");
    ComponentRegistry::Register<UIGameplay>("UIGameplay");
    // UIGameplay clones the magazine icon template and looks for this component on the clone; if
    // it finds none, it logs an error and adds no icon.
    ComponentRegistry::Register<UIBullet>("UIBullet");
    ComponentRegistry::Register<UICheckpoint>("UICheckpoint");
    ComponentRegistry::Register<UICash>("UICash");
    ComponentRegistry::Register<UILevel>("UILevel");
    ComponentRegistry::Register<UIVFX>("UIVFX");
    ComponentRegistry::Register<UITutorial>("UITutorial");
    ComponentRegistry::Register<UIPause>("UIPause");
    ComponentRegistry::Register<UILeaveConfirm>("UILeaveConfirm");
    ComponentRegistry::Register<UIWin>("UIWin");
    ComponentRegistry::Register<UILose>("UILose");
    ComponentRegistry::Register<StageButton>("StageButton");
    ComponentRegistry::Register<StageOrganizer>("StageOrganizer");
    ComponentRegistry::Register<UIStageSelect>("UIStageSelect");
}
