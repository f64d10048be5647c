/*
 * Turns the registered render components into one RenderFrame and hands it to the backend.
 * Components join through the Add overloads, and their lists are pruned of dead references before
 * a frame reads them. SetView resets the frame and fills in screen, environment, sun and camera;
 * BuildFrame then culls meshes against those values and expands lines, trails and particles into
 * triangles. CountDraws takes the same SetView, CullFor and PlanDraws path without building draws,
 * so its numbers match a drawn frame's. AfterLateUpdate advances particles and trails apart from
 * drawing, and Render chooses between drawing, counting and doing nothing.
 */
#include "platform/render/RenderSystem.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>

#include "platform/device/Screen.h"
#include "platform/log/Log.h"
#include "platform/loop/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/Culling.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/NullRenderBackend.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/PostProcessVolume.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/TrailRenderer.h"
#include "platform/render/VideoPlayer.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

namespace platform {

// Assigning a default frame resets the plain fields without listing them, so a new field needs no
// line here. The containers must be moved out before that assignment, which would otherwise
// replace their storage.
void RenderFrame::Clear() {
    std::vector<MeshDraw> o = std::move(opaque), t = std::move(transparent);
    std::vector<ColorVertex> l = std::move(lineTriangles), p = std::move(particleTriangles);
    UIDrawList ov = std::move(overlay);
    // clear() destroys the elements but keeps the capacity, so the mesh references held by the
    // last frame's draws are released here.
    o.clear();
    t.clear();
    l.clear();
    p.clear();
    ov.Clear();
    *this = RenderFrame{};
    // Keep the capacity of the big lists from frame to frame.
    opaque = std::move(o);
    transparent = std::move(t);
    lineTriangles = std::move(l);
    particleTriangles = std::move(p);
    overlay = std::move(ov);
}

// Starting with a null backend means Render can call backend_ without testing it; SetBackend keeps
// that rule.
RenderSystem::RenderSystem() : backend_(std::make_unique<NullRenderBackend>()) {}
RenderSystem::~RenderSystem() = default;

// Null while no engine exists, so a component that registers itself in Awake has to test the
// result.
RenderSystem* RenderSystem::Current() {
    Engine* e = Engine::Current();
    return e ? &e->GetSystem<RenderSystem>() : nullptr;
}

// Particle systems and trails go into a second list as well, which lets AfterLateUpdate skip the
// renderers that have nothing to advance. Duplicates are not checked for: a renderer added twice
// would be drawn twice.
void RenderSystem::Add(Renderer* r) {
    renderers_.emplace_back(r);
    if (SceneObject::As<ParticleSystem>(r) || SceneObject::As<TrailRenderer>(r)) simulated_.emplace_back(r);
}
void RenderSystem::Add(Camera* c) { cameras_.emplace_back(c); }
void RenderSystem::Add(Light* l) { lights_.emplace_back(l); }
void RenderSystem::Add(RenderSettings* s) { settings_.emplace_back(s); }
void RenderSystem::Add(PostProcessVolume* v) { volumes_.emplace_back(v); }
void RenderSystem::Add(VideoPlayer* v) { videos_.emplace_back(v); }

// The previous backend is destroyed by this assignment, so whatever its destructor needs must
// still exist at the time of the call. Passing null installs the null backend.
void RenderSystem::SetBackend(std::unique_ptr<RenderBackend> backend) {
    backend_ = backend ? std::move(backend) : std::make_unique<NullRenderBackend>();
}

void RenderSystem::Shutdown() {
    // Drop references into the scene before it is torn down; the backend stays for the app
    // to replace while its GL context still exists.
    frame_.Clear();
    // Without a source, BuildFrame leaves the frame's ui pointer null.
    uiSource_ = nullptr;
}

namespace {

// A section colour naming no section of the mesh is a typo in content: said once per mesh and
// name, not every frame.
void WarnUnmatchedSections(const Mesh& mesh, const Material& material, const SceneObject& owner) {
    for (const SectionColor& c : material.sections) {
        bool found = false;
        for (const MeshSection& s : mesh.Sections()) found = found || s.name == c.name;
        if (found) continue;
        // The set lasts for the whole run and is keyed by resource path and section name, so a
        // second object with the same mesh and the same unmatched name stays silent; the message
        // names the first owner met.
        static std::set<std::pair<std::string, std::string>> warned;
        if (warned.emplace(mesh.ResourcePath(), c.name).second)
            Log::Warning(owner.Path() + ": " + mesh.ResourcePath() + " has no section \"" + c.name + "\" to colour");
    }
}

// The walks below call Get() and use the result untested, so a list has to be pruned first.
// remove_if keeps the survivors in order, which matters because the first active light and the
// newest settings are chosen by position.
template <class T>
void Prune(std::vector<Ref<T>>& v) {
    v.erase(std::remove_if(v.begin(), v.end(), [](const Ref<T>& r) { return !r; }), v.end());
}

// The corners must run around the outline, because the two triangles are a-b-c and a-c-d; swapping
// neighbours would fold the quad. Without spanUv each vertex gets the centre uv, so the particles'
// fade towards a disc leaves lines solid.
void AddQuad(std::vector<ColorVertex>& out, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d,
             const Color& col, bool spanUv) {
    const Vec2 mid(0.5f);
    const ColorVertex va{a, spanUv ? Vec2(0, 0) : mid, col}, vb{b, spanUv ? Vec2(1, 0) : mid, col};
    const ColorVertex vc{c, spanUv ? Vec2(1, 1) : mid, col}, vd{d, spanUv ? Vec2(0, 1) : mid, col};
    out.insert(out.end(), {va, vb, vc, va, vc, vd});
}
void SetEnvironment(RenderFrame& f, const RenderSettings& settings) {
    f.ambient = settings.ambientLight;
    f.ambientGround = settings.ambientGroundColor;
    f.fog = settings.fog;
    f.fogColor = settings.fogColor;
    f.fogStart = settings.fogStartDistance;
    // Keeps the fog range positive even when the settings are equal or reversed: start 30 with end
    // 10 gives an end of 30.001.
    f.fogEnd = std::max(settings.fogEndDistance, settings.fogStartDistance + 1e-3f);
}

// The first active light is the sun; the others draw nothing.
void SetSunLight(RenderFrame& f, const std::vector<Ref<Light>>& lights) {
    // Order of registration decides which light wins. If none is active, the frame keeps the black
    // light and the shadows-off state that Clear gave it.
    for (const Ref<Light>& ref : lights) {
        Light* l = ref.Get();
        if (!l->IsActiveAndEnabled()) continue;
        f.lightDirection = l->GetTransform().Forward();
        // The product is not clamped, so an intensity above 1 can push a channel past 1; the
        // light's own alpha is ignored.
        f.lightColor = {l->color.r * l->intensity, l->color.g * l->intensity, l->color.b * l->intensity, 1};
        // A black light lights nothing, so it shadows nothing either.
        f.shadows = l->shadows && l->shadowStrength > 0 && f.lightColor.r + f.lightColor.g + f.lightColor.b > 0;
        f.shadowStrength = std::clamp(l->shadowStrength, 0.0f, 1.0f);
        f.shadowDistance = std::max(l->shadowDistance, 1.0f);
        // The lower bound also protects CullFor, which divides by this resolution.
        f.shadowResolution = std::clamp(l->shadowResolution, 256, 4096);
        f.shadowSoftness = std::clamp(l->shadowSoftness, 0.0f, 8.0f);
        break;
    }
}

// Each segment becomes its own quad, turned about its axis towards the camera. Fewer than two
// points make no segment, and such a line is not counted.
void AddLine(RenderFrame& f, const LineRenderer& lr, const Vec3& camRight) {
    const std::vector<Vec3> pts = lr.WorldPositions();
    if (pts.size() < 2) return;
    ++f.lineCount;
    const auto strip = [&](float width, const Color& color) {
        const float half = std::max(width, 0.0f) * 0.5f;
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            const Vec3 a = pts[i], b = pts[i + 1];
            // The cross product is perpendicular both to the segment and to the direction from its
            // midpoint to the eye, so the strip shows its full width. It vanishes for a
            // zero-length segment or one pointing straight at the eye; normalizing that would give
            // NaN, hence the fallback to the camera's right.
            Vec3 side = glm::cross(b - a, f.cameraPosition - (a + b) * 0.5f);
            side = glm::length(side) > 1e-9f ? glm::normalize(side) : camRight;
            side *= half;
            AddQuad(f.lineTriangles, a - side, a + side, b + side, b - side, color, false);
        }
    };
    // Blended in order with no depth writes: the halo first, the line over it.
    if (lr.haloWidth > lr.width) strip(lr.haloWidth, lr.haloColor);
    strip(lr.width, lr.color);
}

// Width and colour follow the age of each point rather than its index, so the taper stays tied to
// time however densely the points were recorded.
void AddTrail(RenderFrame& f, const TrailRenderer& tr, const Vec3& camRight) {
    const auto& pts = tr.Points();
    if (pts.size() < 2) return;
    ++f.lineCount;
    // Keeps the age divisions below from dividing by zero when the trail's time is zero or
    // negative.
    const float life = std::max(tr.time, 1e-4f);
    // Newest point first: the head is wide and bright, the tail thin and faded.
    for (size_t i = pts.size() - 1; i > 0; --i) {
        const auto& head = pts[i];
        const auto& tail = pts[i - 1];
        // The fraction of life used up at each end. With a life of 2 and an age of 0.5 it is 0.25,
        // so a trail going from width 1 to 0 is 0.75 wide there, 0.375 to either side.
        // Neighbouring segments compute the same value at their shared point, so width and colour
        // agree.
        const float u0 = std::clamp(head.age / life, 0.0f, 1.0f), u1 = std::clamp(tail.age / life, 0.0f, 1.0f);
        Vec3 side =
            glm::cross(tail.position - head.position, f.cameraPosition - (head.position + tail.position) * 0.5f);
        side = glm::length(side) > 1e-9f ? glm::normalize(side) : camRight;
        const Vec3 s0 = side * (0.5f * (tr.startWidth + (tr.endWidth - tr.startWidth) * u0));
        const Vec3 s1 = side * (0.5f * (tr.startWidth + (tr.endWidth - tr.startWidth) * u1));
        const Color c0 = Color::Lerp(tr.startColor, tr.endColor, u0);
        const Color c1 = Color::Lerp(tr.startColor, tr.endColor, u1);
        // AddQuad takes a single colour, while here head and tail differ, so the two triangles are
        // written out by hand in the same corner order.
        const Vec2 mid(0.5f);
        const ColorVertex a{head.position - s0, mid, c0}, b{head.position + s0, mid, c0};
        const ColorVertex c{tail.position + s1, mid, c1}, d{tail.position - s1, mid, c1};
        f.lineTriangles.insert(f.lineTriangles.end(), {a, b, c, a, c, d});
    }
}

// Particles of the different systems are gathered in one list of these before sorting, so
// overlapping systems blend in the right order with each other. The distance is stored so the sort
// need not recompute it.
struct Billboard {
    Vec3 position;
    float size, distance;
    Color color;
};

void AddParticles(std::vector<Billboard>& billboards, const ParticleSystem& ps, const Vec3& cameraPosition) {
    for (const Particle& p : ps.Particles()) {
        // Size and colour follow the share of life spent. Half way through, a start size of 1, an
        // end size of 0.5 and a particle's own factor of 2 give 0.75 * 2 = 1.5.
        const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
        billboards.push_back({p.position, (ps.startSize + (ps.endSize - ps.startSize) * t) * p.size,
                              glm::length(p.position - cameraPosition), Color::Lerp(ps.startColor, ps.endColor, t)});
    }
}

// Farthest first, each a quad facing the camera.
void AddBillboards(RenderFrame& f, std::vector<Billboard>& billboards, const Vec3& camRight, const Vec3& camUp) {
    // The stable sort keeps equally distant particles in the order they were gathered, so ties do
    // not swap places between frames.
    std::stable_sort(billboards.begin(), billboards.end(),
                     [](const Billboard& a, const Billboard& b) { return a.distance > b.distance; });
    f.particleCount = static_cast<int>(billboards.size());
    for (const Billboard& b : billboards) {
        // The quads share the camera's axes, so they lie parallel to the image plane instead of
        // each turning towards the eye.
        const Vec3 r = camRight * (b.size * 0.5f), u = camUp * (b.size * 0.5f);
        AddQuad(f.particleTriangles, b.position - r - u, b.position + r - u, b.position + r + u, b.position - r + u,
                b.color, true);
    }
}

// The volumes one frame's meshes are tested against.
struct FrameCull {
    CullVolume view;
    // Fog hides whatever lies wholly past its end and below the eye: such a surface takes the fog's
    // colour exactly, and so does the background behind it (see the sky pass). Not while the view
    // shakes, whose eye is not the one the fog is measured from.
    bool fog = false;
    float fogEnd = 0;
    Vec3 fogFrom{0.0f};
    bool shadows = false;
    CullVolume shadowMap, shadowReach;
    // Texels a receiver's lookup reaches past its own point (normal offset and filter), in world
    // units: a caster this near the edge of what the view sees still counts.
    float shadowMargin = 0;

    // foggedOut is kept apart from view because PlanDraws applies it to opaque draws alone, and
    // one mesh may hold both kinds. The shadow result is independent of both: a caster outside the
    // view can still throw a shadow into it.
    struct Seen {
        bool view = false, foggedOut = false, shadow = false;
    };
    Seen Test(const BoundingBox& box, bool casts) const {
        Seen s;
        // An empty box passes no test, so a mesh without bounds is neither drawn nor cast.
        if (box.empty) return s;
        s.view = view.Overlaps(box);
        // The whole box has to lie below the eye, because above the horizon the background fades
        // towards the clear colour and a fog-coloured surface would stand out against it.
        s.foggedOut = s.view && fog && box.max.y < fogFrom.y - 1e-3f && box.DistanceTo(fogFrom) > fogEnd;
        if (casts && shadows) {
            // A caster has to touch both volumes: the map, or it could not be recorded there, and
            // the reach, or its shadow would fall where the view does not show it.
            const BoundingBox grown = box.Grown(shadowMargin);
            s.shadow = shadowMap.Overlaps(grown) && shadowReach.Overlaps(grown);
        }
        return s;
    }
};

// Reads the matrices, fog and shadow values that SetView stored in the frame, so it must run after
// SetView has returned a camera.
FrameCull CullFor(const RenderFrame& f, const Camera& cam, bool shaking) {
    FrameCull c;
    c.view = CullVolume::FromClip(f.projection * f.view);
    const float farPlane = std::max(cam.farClipPlane, cam.nearClipPlane);
    if (f.fog && !shaking) {
        c.fog = true;
        // Pushed slightly outwards so rounding cannot drop a surface that still shows a trace of
        // its own colour: an end of 150 becomes 150.16.
        c.fogEnd = f.fogEnd * 1.001f + 0.01f;
        c.fogFrom = f.cameraPosition;
    }
    if (f.shadows) {
        c.shadows = true;
        c.shadowMap = CullVolume::FromClip(f.shadowViewProjection);
        // Beyond the fog's end a receiver shows the fog, not its shadow.
        const float reach = f.fog ? std::min(f.fogEnd * 1.001f + 0.01f, farPlane) : farPlane;
        c.shadowReach = CullVolume::ShadowReach(f.view, f.projection, reach, f.lightDirection);
        const float texel =
            2.0f / (std::max(std::abs(f.shadowViewProjection[0][0]), 1e-9f) * static_cast<float>(f.shadowResolution));
        c.shadowMargin = texel * (f.shadowSoftness + 4);
    }
    return c;
}

// Calls view(section, transparent) for each draw of the mesh in the view: one, or with a model's
// own materials one per section (section null for the single draw); and shadow(firstIndex,
// indexCount) for each draw into the shadow map: one per run of consecutive opaque sections,
// since depth alone needs no material (0, 0: the whole mesh). Fog hides only opaque surfaces
// wholly: a transparent one over the fog could still blend.
template <class View, class Shadow>
void PlanDraws(const Mesh& mesh, const Material& material, const FrameCull::Seen& seen, View&& view, Shadow&& shadow) {
    // The fog test is skipped for transparent draws, while the view test applies to both kinds.
    const auto inView = [&](bool transparent) { return seen.view && (transparent || !seen.foggedOut); };
    if (!material.fromModel || mesh.Sections().empty()) {
        if (inView(material.transparent)) view(static_cast<const MeshSection*>(nullptr), material.transparent);
        if (seen.shadow && !material.transparent) shadow(uint32_t{0}, uint32_t{0});
        return;
    }
    // Opaque sections at indices 0-29 and 30-89, a transparent one at 90-101 and an opaque one at
    // 102-107 give four view draws but two shadow draws: (0, 90) and (102, 6).
    uint32_t runFirst = 0, runCount = 0;
    const auto endRun = [&] {
        // An empty run must not be reported, since a count of 0 tells the callback to take the
        // whole mesh.
        if (seen.shadow && runCount > 0) shadow(runFirst, runCount);
        runCount = 0;
    };
    for (const MeshSection& s : mesh.Sections()) {
        const bool transparent = s.material.transparent || material.transparent;
        if (inView(transparent)) view(&s, transparent);
        if (transparent || s.indexCount == 0) {
            endRun();
            continue;
        }
        // One draw covers one unbroken index range, so a gap between sections starts a new run.
        if (runCount > 0 && s.firstIndex != runFirst + runCount) endRun();
        if (runCount == 0) runFirst = s.firstIndex;
        runCount += s.indexCount;
    }
    // The loop closes a run only when something interrupts it, so the last one is still open here.
    endRun();
}

// Goes through PlanDraws like AddMeshDraws does, so a change to the splitting rules reaches the
// count and the drawn frame together.
void CountMeshDraws(DrawCounts& counts, const Mesh& mesh, const Material& material, const FrameCull::Seen& seen) {
    PlanDraws(
        mesh, material, seen, [&](const MeshSection*, bool) { ++counts.view; },
        [&](uint32_t, uint32_t) { ++counts.shadow; });
}

// The draws the view or the shadow map needs, tinted by the renderer's material when the model's
// own materials are drawn. A shadow draw over the same indices as a view draw is that draw.
void AddMeshDraws(RenderFrame& f, const Renderer& r, const std::shared_ptr<Mesh>& mesh, const Material& material,
                  const FrameCull::Seen& seen, const std::vector<Mat4>& joints) {
    const Mat4 model = r.GetTransform().LocalToWorldMatrix();
    // Measured to the object's origin, not its nearest surface, so the sections of one mesh share
    // the same distance.
    const float distance = glm::length(Vec3(model[3]) - f.cameraPosition);
    if (material.fromModel && !mesh->Sections().empty()) WarnUnmatchedSections(*mesh, material, r.GetSceneObject());
    // Limits the search in the shadow callback to this renderer's draws; another object may well
    // have a draw with the same index range.
    const size_t firstOpaque = f.opaque.size();
    const auto draw = [&](uint32_t firstIndex, uint32_t indexCount) {
        MeshDraw d;
        d.mesh = mesh;
        d.model = model;
        d.distance = distance;
        d.joints = joints;
        d.firstIndex = firstIndex;
        d.indexCount = indexCount;
        return d;
    };
    const auto view = [&](const MeshSection* s, bool transparent) {
        MeshDraw d = draw(s ? s->firstIndex : 0, s ? s->indexCount : 0);
        if (s) {
            Material m = s->material;
            // The override replaces the section's colour first and the renderer's colour then
            // multiplies the result: an override red of 0.8 under a tint of 0.5 gives 0.4, and a
            // white tint changes nothing.
            if (const Color* c = material.SectionColorOf(s->name)) m.color = *c;
            m.color = Color{m.color.r * material.color.r, m.color.g * material.color.g, m.color.b * material.color.b,
                            m.color.a * material.color.a};
            // Either material can make the section transparent, so the combined answer is written
            // back to agree with the list the draw goes into.
            m.transparent = transparent;
            d.material = std::move(m);
        } else {
            d.material = material;
        }
        (transparent ? f.transparent : f.opaque).push_back(std::move(d));
    };
    const auto shadow = [&](uint32_t firstIndex, uint32_t indexCount) {
        // PlanDraws reports a section's view draw before it closes the run holding that section,
        // so a matching draw is already in the list. A run merged from several sections matches
        // none of them and becomes a draw of its own.
        for (size_t i = firstOpaque; i < f.opaque.size(); ++i) {
            MeshDraw& d = f.opaque[i];
            if (d.inView && d.firstIndex == firstIndex && d.indexCount == indexCount) {
                d.castShadows = true;
                return;
            }
        }
        MeshDraw d = draw(firstIndex, indexCount);
        d.material = material;
        // A shadow-only draw shares the opaque list, so whoever draws the view from that list has
        // to check inView.
        d.inView = false;
        d.castShadows = true;
        f.opaque.push_back(std::move(d));
    };
    PlanDraws(*mesh, material, seen, view, shadow);
}

void AddFarGround(RenderFrame& f, const RenderSettings& settings) {
    if (settings.farGround && settings.fog) {
        // The background pass draws it: it costs no more pixels than the sky does.
        f.farGround = true;
        f.farGroundColor = settings.farGroundColor;
        f.farGroundHeight = settings.farGroundHeight;
    } else if (settings.farGround) {
        // Centred under the camera, so it always reaches the horizon; casts nothing.
        const float extent = settings.FarGroundExtent();
        MeshDraw d;
        d.mesh = Mesh::Primitive("Plane");
        const Vec3 at(f.cameraPosition.x, settings.farGroundHeight, f.cameraPosition.z);
        // The extent is half the side of the square, and dividing by 5 fits a plane reaching 5
        // units from its centre. Without fog the extent is 400 * 1.25 + 20 = 520, which gives a
        // scale of 104.
        d.model = glm::scale(glm::translate(Mat4(1.0f), at), Vec3(extent / 5.0f, 1.0f, extent / 5.0f));
        d.material.color = settings.farGroundColor;
        d.material.color.a = 1;
        d.distance = std::abs(f.cameraPosition.y - settings.farGroundHeight);
        if (d.mesh) f.opaque.push_back(std::move(d));
    }
}

void SetPostProcess(RenderFrame& f, const std::vector<Ref<PostProcessVolume>>& volumes, const Camera& cam) {
    // The volume on the camera's object wins over any other.
    PostProcessVolume* chosen = nullptr;
    for (const Ref<PostProcessVolume>& ref : volumes) {
        PostProcessVolume* v = ref.Get();
        // A volume without a profile is passed over before the camera test, so an empty one on the
        // camera's object does not keep another from being used.
        if (!v->IsActiveAndEnabled() || !v->profile) continue;
        if (&v->GetSceneObject() == &cam.GetSceneObject()) {
            chosen = v;
            break;
        }
        if (!chosen) chosen = v;
    }
    if (chosen) {
        f.postProcess = true;
        // The profile is copied, so the frame does not depend on the volume after this point.
        f.post = *chosen->profile;
        f.postWeight = std::clamp(chosen->weight, 0.0f, 1.0f);
        f.timeScale = Time::TimeScale();
    }
}

}  // namespace

void RenderSystem::Compact() {
    Prune(renderers_);
    Prune(simulated_);
    Prune(cameras_);
    Prune(lights_);
    Prune(settings_);
    Prune(volumes_);
    Prune(videos_);
}

// Prunes its own list because it runs outside SetView, where the other lists are compacted.
void RenderSystem::AfterLateUpdate() {
    Prune(simulated_);
    for (const Ref<Renderer>& ref : simulated_) {
        Renderer* r = ref.Get();
        // Tests the object alone, unlike the IsActiveAndEnabled check in BuildFrame: a disabled
        // component on an active object goes on simulating but is not drawn.
        if (!r->GetSceneObject().ActiveInHierarchy()) continue;
        if (auto* ps = SceneObject::As<ParticleSystem>(r))
            ps->Simulate(ps->useUnscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime());
        else if (auto* tr = SceneObject::As<TrailRenderer>(r))
            tr->Record(tr->useUnscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime());
    }
}

void RenderSystem::ShakeCamera(float amplitude, float seconds) {
    // Written as negated comparisons so that NaN is refused along with zero and negative values.
    if (!(amplitude > 0) || !(seconds > 0)) return;
    const Vec2 now = ShakeOffset();
    // The comparison uses the displacement at this moment, not the amplitude the running shake
    // began with, so a weaker shake can take over as the old one dies down.
    if (glm::length(now) >= amplitude) return;  // a stronger shake is still under way
    shakeAmplitude_ = std::min(amplitude, 2.0f);
    shakeSeconds_ = std::min(seconds, 3.0f);
    shakeStart_ = Time::RealTime();
}

Vec2 RenderSystem::ShakeOffset() const {
    if (shakeSeconds_ <= 0) return Vec2(0.0f);
    const float t = static_cast<float>(Time::RealTime() - shakeStart_);
    if (t < 0 || t >= shakeSeconds_) return Vec2(0.0f);
    // The fade is squared below, so the shake drops quickly at first and ends gently: half way
    // through, an amplitude of 1 is down to 0.25.
    const float fade = 1 - t / shakeSeconds_;
    // Two incommensurate wobbles: a jolt that reads as a hit, never a regular sway.
    const float a = shakeAmplitude_ * fade * fade;
    return {a * std::sin(t * 71.0f + 0.3f), a * std::sin(t * 53.0f + 1.9f) * 0.7f};
}

// Keeps sums and peaks, so a mean can be had by dividing by frames, which is zero until the first
// call.
void DrawStatistics::Add(const DrawCounts& c) {
    ++frames;
    view += static_cast<uint64_t>(c.view);
    shadow += static_cast<uint64_t>(c.shadow);
    viewMax = std::max(viewMax, c.view);
    shadowMax = std::max(shadowMax, c.shadow);
}

// Returns null without a main camera; the frame then still holds the screen size, environment and
// sun, with the camera fields at their defaults. Compact comes first because the steps after it
// walk the lists.
Camera* RenderSystem::SetView(RenderFrame& f) {
    Compact();
    f.Clear();
    f.width = Screen::Width();
    f.height = Screen::Height();

    const RenderSettings* settings = RenderSettings::Active();
    if (!settings) settings = &RenderSettings::Defaults();
    SetEnvironment(f, *settings);
    SetSunLight(f, lights_);

    Camera* cam = Camera::Main();
    if (!cam) return nullptr;
    f.hasCamera = true;
    f.clearColor = cam->backgroundColor;
    f.view = cam->ViewMatrix();
    const Vec2 shake = ShakeOffset();
    if (shake != Vec2(0.0f)) {
        const Transform& st = cam->GetTransform();
        // Moving the world by the negated offset equals moving the eye by the offset along the
        // camera's own axes. The camera's transform is untouched, so the shake leaves nothing
        // behind, and cameraPosition below stays the unshaken one.
        f.view = f.view * glm::translate(Mat4(1.0f), -(st.Right() * shake.x + st.Up() * shake.y));
    }
    f.projection = cam->ProjectionMatrix();
    f.cameraPosition = cam->GetTransform().Position();
    // Has to come last: the fit needs the sun's direction and limits as well as the finished view
    // and projection.
    if (f.shadows)
        f.shadowViewProjection =
            Light::ShadowViewProjection(f.view, f.projection, f.lightDirection, f.shadowDistance, f.shadowResolution);
    return cam;
}

// Without a camera the scene part is skipped, but the UI and the video overlays are still filled
// in, so menus can show over an empty scene.
void RenderSystem::BuildFrame(RenderFrame& f) {
    if (Camera* cam = SetView(f)) {
        const RenderSettings* settings = RenderSettings::Active();
        if (!settings) settings = &RenderSettings::Defaults();
        const Transform& ct = cam->GetTransform();
        const Vec3 camRight = ct.Right(), camUp = ct.Up();
        const FrameCull cull = CullFor(f, *cam, ShakeOffset() != Vec2(0.0f));

        std::vector<Billboard> billboards;
        for (const Ref<Renderer>& ref : renderers_) {
            Renderer* r = ref.Get();
            if (!r->IsActiveAndEnabled()) continue;
            if (auto* mr = SceneObject::As<MeshRenderer>(r)) {
                if (!mr->mesh || mr->mesh->Indices().empty()) continue;
                const FrameCull::Seen seen = cull.Test(mr->WorldBounds(), mr->castShadows);
                if (seen.view || seen.shadow) AddMeshDraws(f, *r, mr->mesh, mr->material, seen, {});
            } else if (auto* sr = SceneObject::As<SkinnedMeshRenderer>(r)) {
                if (!sr->mesh || sr->mesh->Indices().empty()) continue;
                const FrameCull::Seen seen = cull.Test(sr->WorldBounds(), sr->castShadows);
                // The joint matrices are requested only after the bounds pass a test, so a culled
                // character does not cost that work.
                if (seen.view || seen.shadow) AddMeshDraws(f, *r, sr->mesh, sr->material, seen, sr->JointMatrices());
            } else if (auto* lr = SceneObject::As<LineRenderer>(r)) {
                AddLine(f, *lr, camRight);
            } else if (auto* tr = SceneObject::As<TrailRenderer>(r)) {
                AddTrail(f, *tr, camRight);
            } else if (auto* ps = SceneObject::As<ParticleSystem>(r)) {
                AddParticles(billboards, *ps, f.cameraPosition);
            }
        }
        AddFarGround(f, *settings);
        // Sections of one mesh tie on distance, and the stable sort leaves them in the mesh's
        // order.
        std::stable_sort(f.transparent.begin(), f.transparent.end(),
                         [](const MeshDraw& a, const MeshDraw& b) { return a.distance > b.distance; });
        AddBillboards(f, billboards, camRight, camUp);
        SetPostProcess(f, volumes_, *cam);
    }

    // The frame keeps a bare pointer, so the list the source returns must outlive the backend's
    // Draw call.
    f.ui = uiSource_ ? uiSource_() : nullptr;
    for (const Ref<VideoPlayer>& ref : videos_) {
        VideoPlayer* v = ref.Get();
        if (v->IsActiveAndEnabled() && v->IsPlaying() && v->drawOverlay) v->AppendOverlay(f.overlay, f.width, f.height);
    }
}

// Uses a local frame for the camera, light and fog values that culling needs and leaves frame_
// alone. Lines, trails and particles are left out, as they are in CountsOf.
DrawCounts RenderSystem::CountDraws() {
    DrawCounts counts;
    RenderFrame f;
    Camera* cam = SetView(f);
    if (!cam) return counts;
    const FrameCull cull = CullFor(f, *cam, ShakeOffset() != Vec2(0.0f));
    for (const Ref<Renderer>& ref : renderers_) {
        Renderer* r = ref.Get();
        if (!r->IsActiveAndEnabled()) continue;
        if (auto* mr = SceneObject::As<MeshRenderer>(r)) {
            if (mr->mesh && !mr->mesh->Indices().empty())
                CountMeshDraws(counts, *mr->mesh, mr->material, cull.Test(mr->WorldBounds(), mr->castShadows));
        } else if (auto* sr = SceneObject::As<SkinnedMeshRenderer>(r)) {
            if (sr->mesh && !sr->mesh->Indices().empty())
                CountMeshDraws(counts, *sr->mesh, sr->material, cull.Test(sr->WorldBounds(), sr->castShadows));
        }
    }
    const RenderSettings* settings = RenderSettings::Active();
    if (!settings) settings = &RenderSettings::Defaults();
    // Mirrors AddFarGround: the plane is a mesh draw only without fog, and it casts no shadow.
    if (settings->farGround && !settings->fog && Mesh::Primitive("Plane")) ++counts.view;
    return counts;
}

namespace {
// The flags add as 0 or 1, so an opaque mesh that is both seen and casting counts once in each
// total.
DrawCounts CountsOf(const RenderFrame& f) {
    DrawCounts c;
    for (const MeshDraw& d : f.opaque) {
        c.view += d.inView;
        c.shadow += d.castShadows;
    }
    for (const MeshDraw& d : f.transparent) c.view += d.inView;
    return c;
}
}  // namespace

// With drawing off the backend is not called. Counting can still supply the statistics; with that
// off too, lastCounts_ keeps its earlier value.
void RenderSystem::Render() {
    if (!drawing_) {
        if (counting_) {
            lastCounts_ = CountDraws();
            statistics_.Add(lastCounts_);
        }
        return;
    }
    BuildFrame(frame_);
    lastCounts_ = CountsOf(frame_);
    statistics_.Add(lastCounts_);
    backend_->Draw(frame_);
}

}  // namespace platform
