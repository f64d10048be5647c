/*
 * Shows the gem balance: SetCashText reads it from the current ScreenFlow and leaves the text
 * alone when the flow or the label is absent.
 */
#include "screens/UICash.h"

#include "platform/animation/Animator.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Text.h"
#include "screens/ScreenFlow.h"

void UICash::Fields(platform::FieldSink& f) {
    f("anim", &UICash::anim);
    f("cash_Text", &UICash::cash_Text);
    f("gem", &UICash::gem);
}

void UICash::SetCashText() {
    ScreenFlow* ui = ScreenFlow::Current();
    if (platform::Text* t = cash_Text.Get(); t && ui) t->SetText(std::to_string(ui->Cash()));
}
