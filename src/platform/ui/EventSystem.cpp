/*
 * Finds the UI element under the pointer and calls the down, drag, up and click handlers on it or
 * its ancestors. The UISystem holds one current instance, and the others skip their Update.
 * Process ends an older press, then starts, moves or drops one, and finally casts a ray for the
 * hover result that IsPointerOverGameObject reuses during that frame. Press state lives from Press
 * until Cancel, which Release calls last.
 */
#include "platform/ui/EventSystem.h"

#include <exception>
#include <vector>

#include "platform/device/Input.h"
#include "platform/log/Log.h"
#include "platform/loop/Engine.h"
#include "platform/loop/Time.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/UISystem.h"

namespace platform {
namespace {

// Inactive or disabled handlers do not count, so FindHandler passes over them and goes on to the
// parent.
template <class H>
bool HasHandler(const SceneObject& o) {
    for (const auto& c : o.Components())
        if (dynamic_cast<H*>(c.get()) && c->IsActiveAndEnabled()) return true;
    return false;
}

template <class H>
SceneObject* FindHandler(SceneObject* from) {
    for (SceneObject* o = from; o; o = o->Parent())
        if (HasHandler<H>(*o)) return o;
    return nullptr;
}

// Calls every active, enabled handler of type H on the object. A handler that throws is
// logged; the others still run.
template <class H, class F>
void Execute(SceneObject* o, const char* what, F&& call) {
    if (!o) return;
    // Collected before the first call, because a handler may add, remove or destroy components
    // while the list is being walked. Each target is checked again just before its turn for the
    // same reason.
    std::vector<Ref<Component>> targets;
    for (const auto& c : o->Components())
        if (dynamic_cast<H*>(c.get()) && c->IsActiveAndEnabled()) targets.emplace_back(c.get());
    for (const Ref<Component>& r : targets) {
        Component* c = r.Get();
        if (!c || !c->IsActiveAndEnabled()) continue;
        try {
            call(*dynamic_cast<H*>(c));
        } catch (const std::exception& e) {
            Log::Error(std::string("EventSystem: ") + what + " handler on " + o->Path() + " failed: " + e.what());
        } catch (...) {
            Log::Error(std::string("EventSystem: ") + what + " handler on " + o->Path() + " failed");
        }
    }
}

// The release frame counts as present, so code reacting to the release can still learn that it
// happened over UI.
bool PointerPresent(const Input& in) { return in.downThisFrame || in.held || in.upThisFrame; }

}  // namespace

void EventSystem::Fields(FieldSink& f) { f("pixelDragThreshold", &EventSystem::pixelDragThreshold); }

EventSystem* EventSystem::Current() {
    Engine* e = Engine::Current();
    if (!e) return nullptr;
    UISystem* ui = e->FindSystem<UISystem>();
    return ui ? ui->CurrentEventSystem() : nullptr;
}

bool EventSystem::IsPointerOverGameObject(int pointerId) {
    if (pointerId != -1 && pointerId != 0) return false;
    EventSystem* es = Current();
    if (!es) return false;
    // Until Process has run this frame, overUI_ describes an earlier one, so the ray is cast
    // directly instead.
    if (es->processedFrame_ != Time::FrameCount()) return es->PointerOver();
    return es->overUI_;
}

bool EventSystem::PointerOver() {
    const Input& in = Engine::Current()->GetInput();
    return PointerPresent(in) && static_cast<bool>(UISystem::Get().Raycast(in.position));
}

void EventSystem::Awake() {
    UISystem& ui = UISystem::Get();
    autoCreated_ = ui.CreatingEventSystem();
    EventSystem* current = ui.CurrentEventSystem();
    // The first instance takes charge. A later one replaces it only if the current one was created
    // automatically and this one was not; otherwise this one stays idle.
    if (!current || current == this) {
        ui.SetCurrentEventSystem(this);
    } else if (current->autoCreated_ && !autoCreated_) {
        // Take over before destroying the old one: its OnDestroy clears the current instance only
        // if that is still itself, so it leaves this one in place.
        ui.SetCurrentEventSystem(this);
        GetSceneObject().GetScene()->Destroy(&current->GetSceneObject());
    } else {
        Log::Warning("EventSystem: " + GetSceneObject().Path() + " stays idle; " + current->GetSceneObject().Path() +
                     " is in charge");
    }
}

void EventSystem::OnDisable() { Cancel(); }

void EventSystem::OnDestroy() {
    if (Engine* e = Engine::Current())
        if (UISystem* ui = e->FindSystem<UISystem>(); ui && ui->CurrentEventSystem() == this)
            ui->SetCurrentEventSystem(nullptr);
}

void EventSystem::Update() {
    if (UISystem::Get().CurrentEventSystem() != this) return;
    Process();
}

void EventSystem::Process() {
    UISystem& ui = UISystem::Get();
    ui.RefreshCanvases();
    const Input& in = Engine::Current()->GetInput();
    const Vec2 p = in.position;
    // A press from an earlier frame ends first; then a new press, which may also end in
    // this frame (a tap).
    if (pressing_ && (in.upThisFrame || in.downThisFrame)) Release(p);
    if (in.downThisFrame) {
        Press(p);
        if (!in.held) Release(p);
    } else if (pressing_ && in.held) {
        Move(p);
    } else if (pressing_) {
        // The pointer is neither held nor released this frame, so the press is forgotten and no
        // click follows.
        Cancel();
    }
    // Cast again after the handlers have run, since they may have changed what lies under the
    // pointer.
    hovered_ = PointerPresent(in) ? ui.Raycast(p).object : nullptr;
    overUI_ = PointerPresent(in) && hovered_;
    processedFrame_ = Time::FrameCount();
}

PointerEvent EventSystem::MakeEvent(Vec2 position) const {
    PointerEvent e;
    e.position = position;
    e.delta = delta_;
    e.pressPosition = pressPosition_;
    e.dragging = dragging_;
    e.hovered = hovered_.Get();
    e.pressed = pressed_.Get();
    e.dragged = dragged_.Get();
    return e;
}

void EventSystem::Press(Vec2 p) {
    UISystem& ui = UISystem::Get();
    pressing_ = true;
    dragging_ = false;
    eligibleForClick_ = true;
    pressPosition_ = lastPosition_ = p;
    delta_ = Vec2(0.0f);
    SceneObject* hit = ui.Raycast(p).object;
    hovered_ = hit;
    SceneObject* down = FindHandler<PointerDownHandler>(hit);
    // An element that takes clicks but has no pointer-down handler can still be pressed. Both
    // searches climb from the hit element, so pressing a label inside a button presses the button.
    pressed_ = down ? down : FindHandler<PointerClickHandler>(hit);
    dragged_ = FindHandler<DragHandler>(hit);
    // Built after pressed_ and dragged_ are set, so the handlers see both in the event.
    const PointerEvent e = MakeEvent(p);
    Execute<PointerDownHandler>(down, "pointer-down", [&](PointerDownHandler& h) { h.OnPointerDown(e); });
    Execute<DragHandler>(dragged_.Get(), "drag", [&](DragHandler& h) { h.OnInitializePotentialDrag(e); });
}

void EventSystem::Move(Vec2 p) {
    delta_ = p - lastPosition_;
    lastPosition_ = p;
    // lastPosition_ is already updated here, so movement that nobody drags does not pile up in a
    // later delta.
    if (delta_ == Vec2(0.0f) || !dragged_) return;
    // Distance is measured from the press point, not per frame. With a threshold of 10, straight
    // moves of 6 and then 5 pixels start the drag on the second, at 11, with a delta of 5. That
    // same call goes on to send the first OnDrag.
    if (!dragging_ && glm::length(p - pressPosition_) >= static_cast<float>(pixelDragThreshold)) {
        dragging_ = true;
        const PointerEvent begin = MakeEvent(p);
        Execute<DragHandler>(dragged_.Get(), "drag", [&](DragHandler& h) { h.OnBeginDrag(begin); });
        // A drag taken by another object cancels the press: no click.
        if (pressed_.Get() != dragged_.Get()) {
            const PointerEvent up = MakeEvent(p);
            Execute<PointerUpHandler>(pressed_.Get(), "pointer-up", [&](PointerUpHandler& h) { h.OnPointerUp(up); });
            eligibleForClick_ = false;
            pressed_.Reset();
        }
    }
    if (dragging_) {
        const PointerEvent e = MakeEvent(p);
        Execute<DragHandler>(dragged_.Get(), "drag", [&](DragHandler& h) { h.OnDrag(e); });
    }
}

void EventSystem::Release(Vec2 p) {
    // The pointer may have moved since the last Move, so the final stretch is delivered as a drag,
    // or even begins one, before the release.
    if (p != lastPosition_) Move(p);
    SceneObject* hit = UISystem::Get().Raycast(p).object;
    hovered_ = hit;
    const PointerEvent e = MakeEvent(p);
    SceneObject* pressed = pressed_.Get();
    Execute<PointerUpHandler>(pressed, "pointer-up", [&](PointerUpHandler& h) { h.OnPointerUp(e); });
    // A click needs the nearest click handler under the release point to be the pressed object;
    // sliding from a button onto its own label still counts. A drag handled by the pressed object
    // itself leaves the click possible.
    if (pressed && eligibleForClick_ && FindHandler<PointerClickHandler>(hit) == pressed)
        Execute<PointerClickHandler>(pressed, "click", [&](PointerClickHandler& h) { h.OnPointerClick(e); });
    if (dragging_) Execute<DragHandler>(dragged_.Get(), "drag", [&](DragHandler& h) { h.OnEndDrag(e); });
    Cancel();
}

void EventSystem::Cancel() {
    pressing_ = dragging_ = eligibleForClick_ = false;
    pressed_.Reset();
    dragged_.Reset();
    delta_ = Vec2(0.0f);
}

}  // namespace platform
