/*
 * Drives a scene through whole frames and checks what follows: the order of component hooks,
 * activation, deferred destruction, lookups by type, transform placement and change lists, sibling
 * order and Euler angles. Scene tests share a fixture owning both a world and a list of strings;
 * recording components append "tag:hook" to that list through a static pointer, which is set
 * before a test body and cleared after it. A typical test builds objects, runs a frame to get
 * Start out of the way, clears the list, makes one change, runs another frame and compares the
 * list with the expected sequence.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "support/TestWorld.h"

using namespace platform;
using testing_support::TestWorld;

namespace {

// Records the hooks it sees, in order, into a shared journal.
struct Journal : Component {
    // Static because AddComponent<Journal>() takes no arguments, so a new component could not be
    // handed the list before its Awake runs. While null, nothing is recorded.
    static inline std::vector<std::string>* log = nullptr;
    std::string tag;
    // The tag is read at the time of the call. A hook that runs inside AddComponent therefore logs
    // ":Awake", while one that runs after the tag is set to "a" logs "a:Update".
    void Note(const char* what) {
        if (log) log->push_back(tag + ":" + what);
    }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
};

class SceneFixture : public ::testing::Test {
protected:
    void SetUp() override { Journal::log = &events; }
    // Runs before the fixture's members are destroyed, so hooks or destructors that run while the
    // world is torn down find a null pointer and record nothing.
    void TearDown() override { Journal::log = nullptr; }
    std::vector<std::string> events;
    TestWorld world;
    Scene& scene() { return world.GetScene(); }
};

TEST_F(SceneFixture, HooksRunInFrameOrder) {
    SceneObject* o = scene().CreateObject("A");
    o->AddComponent<Journal>()->tag = "a";
    // Awake and OnEnable run inside AddComponent, before the tag is set.
    ASSERT_EQ(events.size(), 2u);
    // Drops the two untagged entries, so the comparison below covers just what the frame adds.
    events.clear();
    world.Frames(1);
    std::vector<std::string> expected = {"a:Start", "a:FixedUpdate", "a:Update", "a:LateUpdate"};
    // One physics step in the first frame: 1/30 s of game time holds one 0.02 s step.
    EXPECT_EQ(events, expected);
}

TEST_F(SceneFixture, DeactivationDisablesSubtreeAndReactivationDoesNotRestart) {
    SceneObject* parent = scene().CreateObject("P");
    SceneObject* child = scene().CreateObject("C", &parent->GetTransform());
    child->AddComponent<Journal>()->tag = "c";
    world.Frames(1);
    events.clear();
    // Only the parent's own flag changes. The child keeps ActiveSelf true but is no longer active
    // in the hierarchy, and that is what disables its components.
    parent->SetActive(false);
    EXPECT_FALSE(child->ActiveInHierarchy());
    EXPECT_TRUE(child->ActiveSelf());
    world.Frames(1);
    // Comparing the whole list also shows that the frame run while inactive called no update hook
    // on the child.
    EXPECT_EQ(events, std::vector<std::string>{"c:OnDisable"});
    events.clear();
    parent->SetActive(true);
    world.Frames(1);
    ASSERT_FALSE(events.empty());
    // Only the front is checked, because the frame after reactivation appends its update hooks
    // behind OnEnable.
    EXPECT_EQ(events.front(), "c:OnEnable");
    // Start already ran in the first frame, and disabling and enabling again must not make it run
    // a second time.
    EXPECT_EQ(std::count(events.begin(), events.end(), "c:Start"), 0);
}

TEST_F(SceneFixture, DestroyIsDeferredToEndOfFrameAndRefsEmpty) {
    SceneObject* o = scene().CreateObject("Doomed");
    auto* j = o->AddComponent<Journal>();
    j->tag = "d";
    Ref<SceneObject> ref(o);
    Ref<Journal> jref(j);
    // Destroying the object takes its components with it, so both refs empty at the end of the
    // frame. The raw pointers o and j must not be used after that.
    scene().Destroy(o);
    EXPECT_TRUE(ref);  // still usable until the end of the frame
    world.Frames(1);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(jref);
    // The list was never cleared and still holds the entries from creation, so the test searches
    // for OnDestroy instead of comparing everything.
    EXPECT_NE(std::find(events.begin(), events.end(), "d:OnDestroy"), events.end());
    EXPECT_EQ(scene().FindObjectOfType<Journal>(), nullptr);
}

// Writes into the journal when freed, and checks in OnDestroy that what went before it is gone.
struct Mortal : Journal {
    std::vector<Ref<Object>> goneBefore;
    // Runs before the Journal part is destroyed, so tag and Note are still usable here.
    ~Mortal() override { Note("freed"); }
    void OnDestroy() override {
        // A Ref tests false once its target is destroyed. With an empty list none_of gives true,
        // so the first one destroyed passes without anything to check.
        const bool gone = std::none_of(goneBefore.begin(), goneBefore.end(), [](const Ref<Object>& r) { return r; });
        // Putting the result into the event text makes a wrong order show up as a mismatch in the
        // list the test compares.
        Note(gone ? "OnDestroy" : "OnDestroy, and something destroyed before it is still there");
    }
};

// Four cases go into one batch: a is a whole top-level object, b a component whose object stays, c
// a child object of Keep, and d a component on Keep itself.
TEST_F(SceneFixture, ABatchOfDestroysRunsItsHooksInOrderAndFreesInTheSameOrder) {
    // Objects, a child among them, and a lone component, destroyed in one frame.
    std::vector<Mortal*> m;
    std::vector<Ref<Object>> refs;
    SceneObject* keep = scene().CreateObject("Keep");
    for (const char* tag : {"a", "b", "c", "d"}) {
        SceneObject* o = tag[0] == 'c' ? scene().CreateObject(tag, &keep->GetTransform()) : scene().CreateObject(tag);
        if (tag[0] == 'd') o = keep;
        m.push_back(o->AddComponent<Mortal>());
        m.back()->tag = tag;
        // Copied before this entry's own ref is added, so a gets an empty list, b gets {a}, c gets
        // {a, b} and d gets {a, b, c}.
        m.back()->goneBefore = refs;
        // Holds whatever will be destroyed: the component for b and d, the object for a and c. For
        // b and d a ref to the object would stay set, since their objects survive.
        refs.push_back(tag[0] == 'b' || tag[0] == 'd' ? Ref<Object>(m.back()) : Ref<Object>(o));
    }
    // Lets Start run now, so that it does not appear among the events of the destroying frame.
    world.Frames(1);
    const size_t live = scene().LiveComponentCount();
    events.clear();
    scene().Destroy(&m[0]->GetSceneObject());
    scene().Destroy(m[1]);
    scene().Destroy(&m[2]->GetSceneObject());
    scene().Destroy(m[3]);
    world.Frames(1);
    // The objects still get their update hooks in the frame that destroys them. The substring also
    // matches FixedUpdate and LateUpdate.
    std::erase_if(events, [](const std::string& e) { return e.find("Update") != std::string::npos; });
    // All OnDestroy hooks come before the first "freed". Refs to earlier targets already read as
    // empty in those hooks although the memory is released only after the whole batch.
    const std::vector<std::string> expected = {"a:OnDisable", "a:OnDestroy", "b:OnDisable", "b:OnDestroy",
                                               "c:OnDisable", "c:OnDestroy", "d:OnDisable", "d:OnDestroy",
                                               "a:freed",     "b:freed",     "c:freed",     "d:freed"};
    EXPECT_EQ(events, expected);
    for (const Ref<Object>& r : refs) EXPECT_FALSE(r);
    EXPECT_EQ(scene().LiveComponentCount(), live - 6);  // two of them with their objects' transforms
    // Destroying d removed just a component, so the object carrying it is still found.
    EXPECT_NE(scene().Find("Keep"), nullptr);
}

TEST_F(SceneFixture, InactiveObjectAwakesOnFirstActivation) {
    SceneObject* o = scene().CreateObject("Sleeper");
    o->SetActive(false);
    // No hook runs while the object is inactive, so the tag is in place before Awake and the entry
    // reads "s:Awake" instead of ":Awake".
    o->AddComponent<Journal>()->tag = "s";
    EXPECT_TRUE(events.empty());
    // Both hooks run inside this call; no frame is needed.
    o->SetActive(true);
    EXPECT_EQ(events, (std::vector<std::string>{"s:Awake", "s:OnEnable"}));
}

TEST_F(SceneFixture, FindByTypeHonoursInactiveFlag) {
    SceneObject* a = scene().CreateObject("A");
    SceneObject* b = scene().CreateObject("B");
    a->AddComponent<Journal>();
    b->AddComponent<Journal>();
    a->SetActive(false);
    EXPECT_EQ(scene().FindObjectOfType<Journal>(), b->GetComponent<Journal>());
    EXPECT_EQ(scene().FindObjectsOfType<Journal>().size(), 1u);
    EXPECT_EQ(scene().FindObjectsOfType<Journal>(true).size(), 2u);
    // With inactive objects included both components match, and the one added first is expected.
    EXPECT_EQ(scene().FindObjectOfType<Journal>(true), a->GetComponent<Journal>());
}

TEST_F(SceneFixture, SetParentKeepsWorldOrLocalPlacement) {
    SceneObject* p = scene().CreateObject("P");
    p->GetTransform().SetPosition({10, 0, 0});
    p->GetTransform().SetEulerAngles({0, 90, 0});
    p->GetTransform().SetLocalScale({2, 2, 2});
    SceneObject* c = scene().CreateObject("C");
    c->GetTransform().SetPosition({0, 0, 5});

    // Keeping the world position means new local values. Here (0, 0, 5) is (-10, 0, 5) away from
    // the parent; undoing the 90 degree yaw gives (-5, 0, -10) and undoing the scale of 2 gives
    // local (-2.5, 0, -5).
    c->GetTransform().SetParent(&p->GetTransform(), true);
    Vec3 w = c->GetTransform().Position();
    EXPECT_NEAR(w.x, 0, 1e-4);
    EXPECT_NEAR(w.z, 5, 1e-4);

    SceneObject* d = scene().CreateObject("D");
    d->GetTransform().SetLocalPosition({0, 0, 1});
    // With false the local values stay and the world position changes: 10 + 2 * 1 = 12 on x.
    d->GetTransform().SetParent(&p->GetTransform(), false);
    EXPECT_EQ(d->GetTransform().LocalPosition(), Vec3(0, 0, 1));
    // Yaw 90 turns local +Z to world +X; the parent's scale doubles the offset.
    Vec3 dw = d->GetTransform().Position();
    EXPECT_NEAR(dw.x, 12, 1e-4);
    EXPECT_NEAR(dw.z, 0, 1e-4);
}

TEST_F(SceneFixture, ChangedTransformsAreListedOnceUntilTakenAndDestroyedOnesDropOut) {
    SceneObject* a = scene().CreateObject("A");
    SceneObject* b = scene().CreateObject("B");
    SceneObject* child = scene().CreateObject("Child", &a->GetTransform());
    std::vector<Transform*> taken;
    scene().TakeChangedTransforms(taken);  // whatever creation listed

    EXPECT_FALSE(scene().HasChangedTransforms());
    // Two changes to the same transform must give one entry, so the expected list below names a
    // once.
    a->GetTransform().SetPosition({1, 2, 3});
    a->GetTransform().SetEulerAngles({0, 45, 0});
    b->GetTransform().SetLocalScale({2, 2, 2});
    child->GetTransform().SetParent(&b->GetTransform());
    EXPECT_TRUE(a->GetTransform().Listed());
    // Taking replaces what the vector held, empties the scene's list and resets Listed, so a later
    // change can list the transform again.
    scene().TakeChangedTransforms(taken);
    // Sorted on both sides because the order of the list is not part of what is checked.
    std::sort(taken.begin(), taken.end());
    std::vector<Transform*> expected{&a->GetTransform(), &b->GetTransform(), &child->GetTransform()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(taken, expected);
    EXPECT_FALSE(a->GetTransform().Listed());
    EXPECT_FALSE(scene().HasChangedTransforms());

    // A transform freed after its change must not come back as a dangling entry.
    b->GetTransform().SetPosition({5, 0, 0});
    a->GetTransform().SetPosition({6, 0, 0});
    // The child was moved under b above, so destroying b frees two of the three listed transforms
    // and leaves just a.
    child->GetTransform().SetPosition({1, 0, 0});  // destroyed with b
    scene().Destroy(b);
    world.Frames(1);
    scene().TakeChangedTransforms(taken);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0], &a->GetTransform());

    // Objects outside a scene have nobody to tell.
    std::unique_ptr<SceneObject> detached = Scene::CloneDetached(*a);
    // The clone belongs to the unique_ptr and not to the scene, so the change must leave both its
    // own flag and the scene's list untouched.
    detached->GetTransform().SetPosition({7, 0, 0});
    EXPECT_FALSE(detached->GetTransform().Listed());
    EXPECT_FALSE(scene().HasChangedTransforms());
}

// The world placement composed from the local values up the chain, without the transforms'
// own world reads.
Mat4 ComposedWorld(const Transform& t) {
    // Scale applies first, then rotation, then translation.
    Mat4 m = glm::translate(Mat4(1.0f), t.LocalPosition()) * glm::mat4_cast(t.LocalRotation()) *
             glm::scale(Mat4(1.0f), t.LocalScale());
    // The recursion ends at a transform without a parent. A local (0, 2, 0) under a root at (1, 0,
    // 0) gives (1, 2, 0).
    return t.Parent() ? ComposedWorld(*t.Parent()) * m : m;
}

// Reads the leaf's world values, changes something above it, and reads them again. A value
// remembered from the first read and not refreshed would differ from the one composed afresh. Each
// case builds its own tree, so changes do not add up.
TEST_F(SceneFixture, WorldPlacementFollowsEveryAncestorChangeAfterBeingRead) {
    struct Case {
        const char* what;
        std::function<void(SceneObject& root, SceneObject& mid, SceneObject& other)> change;
    };
    const Case cases[] = {
        {"root moves",
         [](SceneObject& r, SceneObject&, SceneObject&) {
             // The leaf starts at (1, 0, 0) + (0, 2, 0) + (0.707, 0, 0.707) = (1.707, 2, 0.707),
             // and must read (3.707, 3, 0.707) after this move.
             r.GetTransform().SetPosition({3, 1, 0});
         }},
        {"mid turns",
         [](SceneObject&, SceneObject& m, SceneObject&) {
             m.GetTransform().SetEulerAngles({0, 90, 30});
         }},
        {"root scales",
         [](SceneObject& r, SceneObject&, SceneObject&) {
             // Uneven scale above a mid turned by 45 degrees shears the leaf's axes, which is why
             // the matrix is compared column by column and not just by position.
             r.GetTransform().SetLocalScale({2, 1, 3});
         }},
        {"mid re-parented, local kept",
         [](SceneObject&, SceneObject& m, SceneObject& o) { m.GetTransform().SetParent(&o.GetTransform(), false); }},
        {"mid re-parented, world kept",
         [](SceneObject&, SceneObject& m, SceneObject& o) { m.GetTransform().SetParent(&o.GetTransform(), true); }},
        {"other moves after taking mid",
         [](SceneObject&, SceneObject& m, SceneObject& o) {
             m.GetTransform().SetParent(&o.GetTransform(), false);
             (void)m.GetTransform().Position();
             // The read just before this fills in the leaf's new ancestors again, so the move must
             // reach it through a parent it did not have at the start.
             o.GetTransform().SetPosition({-4, 0, 9});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject* root = scene().CreateObject("Root");
        root->GetTransform().SetPosition({1, 0, 0});
        SceneObject* mid = scene().CreateObject("Mid", &root->GetTransform());
        mid->GetTransform().SetLocalPosition({0, 2, 0});
        mid->GetTransform().SetLocalEulerAngles({0, 45, 0});
        SceneObject* leaf = scene().CreateObject("Leaf", &mid->GetTransform());
        leaf->GetTransform().SetLocalPosition({0, 0, 1});
        SceneObject* other = scene().CreateObject("Other");
        other->GetTransform().SetPosition({0, 5, 0});
        other->GetTransform().SetEulerAngles({90, 0, 0});
        const Transform& t = leaf->GetTransform();
        (void)t.Position();
        (void)t.Rotation();
        (void)t.LocalToWorldMatrix();

        c.change(*root, *mid, *other);
        const Mat4 expected = ComposedWorld(t);
        const Vec3 p = t.Position();
        // The fourth column of the matrix is the translation.
        const Vec3 e(expected[3]);
        EXPECT_NEAR(glm::length(p - e), 0.0f, 1e-5f);
        const Mat4 m = t.LocalToWorldMatrix();
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(glm::length(m[i] - expected[i]), 0.0f, 1e-5f);
        Quat rotation = t.LocalRotation();
        // Ancestors multiply from the left, and scale is left out, so the result is the plain
        // product of the local rotations.
        for (const Transform* a = t.Parent(); a; a = a->Parent()) rotation = a->LocalRotation() * rotation;
        // A quaternion and its negative are the same rotation, hence the absolute value.
        EXPECT_NEAR(std::abs(glm::dot(t.Rotation(), glm::normalize(rotation))), 1.0f, 1e-5f);
        // Mid may by now hang under either tree, so both are destroyed before the next case.
        scene().Destroy(root);
        scene().Destroy(other);
        world.Frames(1);
    }
}

struct ShapeBase : Component {};
struct RoundShape : ShapeBase {};
struct SquareShape : ShapeBase {};
struct Unrelated : Component {};

TEST_F(SceneFixture, ComponentLookupsByTypeGiveTheSameAnswersWhenRepeated) {
    SceneObject* a = scene().CreateObject("A");
    Unrelated* unrelated = a->AddComponent<Unrelated>();
    RoundShape* round = a->AddComponent<RoundShape>();
    SceneObject* b = scene().CreateObject("B");
    SquareShape* square = b->AddComponent<SquareShape>();
    // Twice each, in both orders, so that remembered answers are read back as well.
    for (int pass = 0; pass < 2; ++pass) {
        // A lookup by base class finds the derived component, and a lookup that found nothing must
        // still give null when repeated.
        EXPECT_EQ(a->GetComponent<ShapeBase>(), round);
        EXPECT_EQ(a->GetComponent<RoundShape>(), round);
        EXPECT_EQ(a->GetComponent<SquareShape>(), nullptr);
        EXPECT_EQ(a->GetComponent<Unrelated>(), unrelated);
        EXPECT_EQ(b->GetComponent<ShapeBase>(), square);
        EXPECT_EQ(b->GetComponent<RoundShape>(), nullptr);
        EXPECT_EQ(b->GetComponent<Unrelated>(), nullptr);
        EXPECT_EQ(a->GetComponents<ShapeBase>().size(), 1u);
        EXPECT_EQ(a->GetComponents<Component>().size(), 3u);  // the Transform too
    }
    scene().Destroy(round);
    world.Frames(1);
    // The earlier answer for this type was the component just destroyed, so a remembered one must
    // not come back.
    EXPECT_EQ(a->GetComponent<ShapeBase>(), nullptr);
    EXPECT_EQ(a->GetComponent<Unrelated>(), unrelated);
}

TEST_F(SceneFixture, SiblingOrderMoves) {
    SceneObject* p = scene().CreateObject("P");
    for (const char* n : {"a", "b", "c"}) scene().CreateObject(n, &p->GetTransform());
    Transform& t = p->GetTransform();
    // The children go from a, b, c to b, c, a, and the next move brings them back to a, b, c.
    t.GetChild(0)->SetAsLastSibling();
    EXPECT_EQ(t.GetChild(2)->GetSceneObject().Name(), "a");
    t.GetChild(2)->SetSiblingIndex(0);
    EXPECT_EQ(t.GetChild(0)->GetSceneObject().Name(), "a");
    EXPECT_EQ(t.Find("b")->GetSceneObject().Name(), "b");
    EXPECT_EQ(t.Find("missing"), nullptr);
}

// Only the hooks a class overrides: Update here, nothing per frame in Quiet.
struct UpdateOnly : Component {
    // Separate from Journal::log, so the fixture does not manage it; the test sets and clears it
    // itself.
    static inline std::vector<std::string>* log = nullptr;
    std::string tag;
    void Update() override {
        if (log) log->push_back(tag + ":Update");
    }
};
struct Quiet : Component {};
// Overrides through an intermediate class that itself overrides nothing.
struct QuietBase : Component {};
struct LateThroughBase : QuietBase {
    int lateCalls = 0;
    void LateUpdate() override { ++lateCalls; }
};

TEST_F(SceneFixture, PerFrameHooksSkipComponentsThatDoNotOverrideThemAndKeepTheirOrder) {
    UpdateOnly::log = &events;
    world.GetEngine().SetVirtualFrameSeconds(0.02);  // one physics step per frame
    // Each call adds two components that override Update, so one frame gives two "tag:Update"
    // entries per object.
    auto add = [&](const char* tag) {
        SceneObject* o = scene().CreateObject(tag);
        o->AddComponent<Quiet>();
        o->AddComponent<UpdateOnly>()->tag = tag;
        o->AddComponent<Journal>()->tag = tag;
        return o;
    };
    add("a");
    add("b");
    auto* late = scene().CreateObject("late")->AddComponent<LateThroughBase>();
    // Runs Start and the first call of each hook, after which components that do not override a
    // hook leave its list.
    world.Frames(1);
    events.clear();
    world.Frames(1);
    // Each hook runs over all components before the next hook begins, so a and b alternate by
    // phase and not by object.
    const std::vector<std::string> expected = {"a:FixedUpdate", "b:FixedUpdate", "a:Update",     "a:Update",
                                               "b:Update",      "b:Update",      "a:LateUpdate", "b:LateUpdate"};
    EXPECT_EQ(events, expected);
    EXPECT_EQ(late->lateCalls, 2);
    // Only the overriding components stay on each hook's list; the Transforms and the quiet
    // components have left after their first call.
    EXPECT_EQ(scene().HookListSize(Scene::HOOK_FIXED_UPDATE), 2u);
    EXPECT_EQ(scene().HookListSize(Scene::HOOK_UPDATE), 4u);
    EXPECT_EQ(scene().HookListSize(Scene::HOOK_LATE_UPDATE), 3u);

    // Components that come later, or that are disabled and enabled again, keep awake order.
    add("c");
    // Off for one whole frame, then on again. It must return to its old place before b, not to the
    // end of the list.
    scene().Find("a")->GetComponent<UpdateOnly>()->SetEnabled(false);
    world.Frames(1);
    scene().Find("a")->GetComponent<UpdateOnly>()->SetEnabled(true);
    events.clear();
    world.Frames(1);
    const std::vector<std::string> updates = {"a:Update", "a:Update", "b:Update", "b:Update", "c:Update", "c:Update"};
    std::vector<std::string> seen;
    for (const std::string& e : events)
        if (e.find(":Update") != std::string::npos) seen.push_back(e);
    EXPECT_EQ(seen, updates);
    // One call for each of the four frames so far.
    EXPECT_EQ(late->lateCalls, 4);

    // A destroyed component leaves every list.
    scene().Destroy(scene().Find("b"));
    world.Frames(1);
    // Three objects with two updaters each made six entries; destroying b takes away two.
    EXPECT_EQ(scene().HookListSize(Scene::HOOK_UPDATE), 4u);
    // The list dies with the fixture. Only EXPECT checks come before this line, so it is reached
    // even when one of them fails.
    UpdateOnly::log = nullptr;
}

TEST(EulerConventions, RoundTripsAndAxes) {
    // Angles come back in the range from 0 up to 360, so -90 reads 270. A pitch of 180 comes back
    // as yaw 180 and roll 180 with no pitch, which is the same rotation written differently.
    struct Case {
        Vec3 in, out;
    } cases[] = {
        {{0, -90, 0}, {0, 270, 0}},
        {{180, 0, 0}, {0, 180, 180}},
        {{30, 45, 10}, {30, 45, 10}},
        {{-10, 0, 0}, {350, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
        Vec3 e = math::ToEuler(math::Euler(c.in));
        EXPECT_NEAR(e.x, c.out.x, 1e-3);
        EXPECT_NEAR(e.y, c.out.y, 1e-3);
        EXPECT_NEAR(e.z, c.out.z, 1e-3);
    }
    // Fixes the turning direction: a positive yaw takes +Z towards +X.
    Vec3 f = math::Euler({0, 90, 0}) * Vec3(0, 0, 1);
    EXPECT_NEAR(f.x, 1, 1e-5);
    EXPECT_NEAR(f.z, 0, 1e-5);
}

}  // namespace
