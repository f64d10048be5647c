/*
 * Exposes the icon's images and animators by name; UIGameplay does the work of showing, skinning
 * and animating them.
 */
#include "screens/UIBullet.h"

#include "platform/animation/Animator.h"
#include "platform/scene/FieldCodec.h"
#include "platform/ui/Image.h"

void UIBullet::Fields(platform::FieldSink& f) {
    f("bulletFill", &UIBullet::bulletFill);
    f("bulletHolder", &UIBullet::bulletHolder);
    f("bulletOutsideAnim", &UIBullet::bulletOutsideAnim);
    f("bulletFillAnim", &UIBullet::bulletFillAnim);
}
