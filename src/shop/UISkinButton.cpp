/*
 * Fills one shop card from a catalogue entry and keeps its background, price tag and lock in step
 * with `locked`. Init copies the entry's values first and then paints from the copied fields,
 * ending with ownership and the plain look. SetOwned does not repaint the background, so a caller
 * that changes ownership later follows it with SetPlainLook or SetLook. Each referenced part is
 * tested before use, so a card can do without it.
 */
#include "shop/UISkinButton.h"

#include "content/SkinSO.h"
#include "platform/animation/Animator.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

using namespace platform;

void UISkinButton::Fields(FieldSink& f) {
    f("anim", &UISkinButton::anim);
    f("priceText", &UISkinButton::priceText);
    f("priceTag", &UISkinButton::priceTag);
    f("lockIcon", &UISkinButton::lockIcon);
    f("imageSkin", &UISkinButton::imageSkin);
    f("buttonImage", &UISkinButton::buttonImage);
    f("equippedSkin", &UISkinButton::equippedSkin);
    f("normalSkin", &UISkinButton::normalSkin);
    f("lockedSkin", &UISkinButton::lockedSkin);
    f("selectedSkin", &UISkinButton::selectedSkin);
    f("buttonSkin", &UISkinButton::buttonSkin);
}

void UISkinButton::Init(std::shared_ptr<SkinSO> skin, std::function<void()> onClick) {
    entry = std::move(skin);
    if (entry) {
        const SkinProperty& p = entry->skinProperty;
        id = p.Id();
        price = p.Price();
        maxAmmo = p.MaxAmmo();
        damage = p.Damage();
        icon = p.icon;
        skinObj = p.skinObj;
        SkinType = p.SkinType();
    }
    if (Image* i = imageSkin.Get(); i && icon) i->sprite = icon;
    if (Text* t = priceText.Get()) t->SetText(std::to_string(price));
    if (Button* b = buttonSkin.Get(); b && onClick) b->onClick.AddListener(std::move(onClick));
    // `locked` starts true, so a fresh card shows its tag and lock; a later Init keeps the
    // ownership already set.
    SetOwned(!locked);
    SetPlainLook();
}

void UISkinButton::SetLook(Look look) {
    Image* source = nullptr;
    switch (look) {
        case Look::Equipped: source = equippedSkin.Get(); break;
        case Look::Normal: source = normalSkin.Get(); break;
        case Look::Locked: source = lockedSkin.Get(); break;
        case Look::Selected: source = selectedSkin.Get(); break;
    }
    Image* background = buttonImage.Get();
    // With either image absent the background keeps the look it had.
    if (!background || !source) return;
    background->sprite = source->sprite;
    background->SetColor(source->GetColor());
}

void UISkinButton::SetOwned(bool owned) {
    locked = !owned;
    if (SceneObject* tag = priceTag.Get()) tag->SetActive(locked);
    if (SceneObject* lock = lockIcon.Get()) lock->SetActive(locked);
}
