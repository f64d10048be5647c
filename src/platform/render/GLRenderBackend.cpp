/*
 * Turns a RenderFrame into OpenGL calls. Impl owns the GL objects: programs, vertex buffers,
 * samplers, offscreen targets and the cached copies of meshes and textures. Draw runs the passes
 * in a fixed order: shadow map, sky, opaque meshes, transparent ones, lines and particles, colour
 * grading, UI, and last the scaling to the window. The Upload methods copy a mesh or texture when
 * a draw first needs it or its version has changed, and Prune drops copies whose source has died.
 * The GL context must be current from construction to destruction, and the passes rely on state
 * set by Draw.
 */
#include "platform/render/GLRenderBackend.h"

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>  // WebGL2
#else
#include <epoxy/gl.h>
#endif

#include <algorithm>
#include <cstddef>
#include <string>
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/log/Log.h"
#include "platform/render/GLShaders.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"

namespace platform {
namespace {

// Returns 0 when compiling fails, a value GL does not give to a real shader. The driver's message
// goes to the log, cut to what the buffer holds.
GLuint Compile(GLenum kind, const std::string& source, const char* name) {
    GLuint s = glCreateShader(kind);
    const char* text = source.c_str();
    // The null length array tells GL that the text ends at its zero byte. GL copies the source
    // during the call, so the string may go afterwards.
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Log::Error(std::string("GL: shader ") + name + " does not compile: " + log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Builds a program from two sources, with kGlslHeader put in front of both, and returns 0 on
// failure. Both shaders are compiled before the check, so errors in both reach the log in the same
// run.
GLuint Link(const std::string& vs, const std::string& fs, const char* name) {
    GLuint v = Compile(GL_VERTEX_SHADER, glsl::kGlslHeader + vs, name);
    GLuint f = Compile(GL_FRAGMENT_SHADER, glsl::kGlslHeader + fs, name);
    if (!v || !f) {
        if (v) glDeleteShader(v);
        if (f) glDeleteShader(f);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // A shader attached to a program is just marked here and goes away together with the program,
    // so nobody has to keep its id.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        Log::Error(std::string("GL: program ") + name + " does not link: " + log);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// Looks a uniform up once, when its program has linked. A missing name is our bug (a typo, or
// a uniform the shader no longer uses): setting it would silently do nothing.
GLint Location(GLuint program, const char* name, const char* programName) {
    const GLint at = glGetUniformLocation(program, name);
    if (at < 0) Log::Warning(std::string("GL: program ") + programName + " has no uniform " + name);
    return at;
}

// The camera and fog uniforms that the mesh and the colour programs both declare. Each program
// has its own locations for them.
struct SceneUniforms {
    // A location of -1 is ignored by glUniform calls, so a set that was not filled in does no
    // harm.
    GLint viewProjection = -1, fog = -1, fogColor = -1, fogRange = -1, cameraPosition = -1;

    // The program must have linked, because locations exist from then on. The name serves the
    // warning text alone.
    void Find(GLuint p, const char* name) {
        viewProjection = Location(p, "uViewProjection", name);
        fog = Location(p, "uFog", name);
        fogColor = Location(p, "uFogColor", name);
        fogRange = Location(p, "uFogRange", name);
        cameraPosition = Location(p, "uCameraPosition", name);
    }
};

// Binds a sampler uniform to a texture unit; done once, the unit never changes.
void BindSampler(GLuint p, const char* uniform, GLint unit, const char* name) {
    // glUniform1i writes to the program in use, so this one is made current for the moment and
    // then released.
    glUseProgram(p);
    glUniform1i(Location(p, uniform, name), unit);
    glUseProgram(0);
}

// A program id with the locations of its uniforms. Copies share the id and none of them deletes
// it; Impl's destructor does that. Built from 0 it stays empty, which lets Impl hold it before
// linking.
struct MeshProgram {
    GLuint id = 0;
    SceneUniforms scene;
    GLint model = -1, normalMatrix = -1, color = -1, emissive = -1, useTexture = -1;
    GLint skinned = -1, joints = -1, useEmissiveTexture = -1, alphaCutoff = -1, metalRough = -1;
    GLint lightDirection = -1, lightColor = -1, ambient = -1, ambientGround = -1;
    GLint shadows = -1, shadowMatrix = -1, shadowOffset = -1, shadowParams = -1;

    explicit MeshProgram(GLuint p) : id(p) {
        // After a failed link there is nothing to look up, and each lookup would add a warning to
        // the error already logged.
        if (!p) return;
        const char* name = "mesh";
        scene.Find(p, name);
        model = Location(p, "uModel", name);
        normalMatrix = Location(p, "uNormalMatrix", name);
        color = Location(p, "uColor", name);
        emissive = Location(p, "uEmissive", name);
        useTexture = Location(p, "uUseTexture", name);
        skinned = Location(p, "uSkinned", name);
        joints = Location(p, "uJoints", name);
        useEmissiveTexture = Location(p, "uUseEmissiveTexture", name);
        alphaCutoff = Location(p, "uAlphaCutoff", name);
        metalRough = Location(p, "uMetalRough", name);
        lightDirection = Location(p, "uLightDirection", name);
        lightColor = Location(p, "uLightColor", name);
        ambient = Location(p, "uAmbient", name);
        ambientGround = Location(p, "uAmbientGround", name);
        shadows = Location(p, "uShadows", name);
        shadowMatrix = Location(p, "uShadowMatrix", name);
        shadowOffset = Location(p, "uShadowOffset", name);
        shadowParams = Location(p, "uShadowParams", name);
        // These units are a contract with DrawMeshes, which binds the colour texture to 0, the
        // shadow map to 1 and the emissive texture to 2.
        BindSampler(p, "uTexture", 0, name);
        BindSampler(p, "uShadowMap", 1, name);
        BindSampler(p, "uEmissiveTexture", 2, name);
    }
};

// Holds no material or light uniforms, since the pass writes depth alone. The joint locations are
// its own, which is why SetJoints takes locations as arguments.
struct ShadowProgram {
    GLuint id = 0;
    GLint model = -1, lightViewProjection = -1, skinned = -1, joints = -1;

    explicit ShadowProgram(GLuint p) : id(p) {
        if (!p) return;
        model = Location(p, "uModel", "shadow");
        lightViewProjection = Location(p, "uLightViewProjection", "shadow");
        skinned = Location(p, "uSkinned", "shadow");
        joints = Location(p, "uJoints", "shadow");
    }
};

// The sky needs no sampler: its input is the colours, the camera and the fog range that DrawSky
// sets.
struct SkyProgram {
    GLuint id = 0;
    GLint inverseViewProjection = -1, zenith = -1, horizon = -1;
    GLint ground = -1, groundColorHeight = -1, groundLight = -1, cameraPosition = -1, fogRange = -1,
          viewProjection = -1;

    explicit SkyProgram(GLuint p) : id(p) {
        if (!p) return;
        inverseViewProjection = Location(p, "uInverseViewProjection", "sky");
        zenith = Location(p, "uZenith", "sky");
        horizon = Location(p, "uHorizon", "sky");
        ground = Location(p, "uGround", "sky");
        groundColorHeight = Location(p, "uGroundColorHeight", "sky");
        groundLight = Location(p, "uGroundLight", "sky");
        cameraPosition = Location(p, "uCameraPosition", "sky");
        fogRange = Location(p, "uFogRange", "sky");
        viewProjection = Location(p, "uViewProjection", "sky");
    }
};

// Keeps its fog and camera locations in the same struct as the mesh program, so SetFogAndCamera
// serves both.
struct ColorProgram {
    GLuint id = 0;
    SceneUniforms scene;

    explicit ColorProgram(GLuint p) : id(p) {
        if (p) scene.Find(p, "color");
    }
};

// Draws the UI lists. Its screen size is set for each list by DrawScreen.
struct ScreenProgram {
    GLuint id = 0;
    GLint screenSize = -1;

    explicit ScreenProgram(GLuint p) : id(p) {
        if (!p) return;
        screenSize = Location(p, "uScreenSize", "screen");
        BindSampler(p, "uTexture", 0, "screen");
    }
};

// Reads the finished 3D picture through unit 0, where DrawGrade binds the colour texture of the
// scene target.
struct GradeProgram {
    GLuint id = 0;
    GLint exposure = -1, tint = -1, saturation = -1, contrast = -1, vignette = -1, weight = -1;

    explicit GradeProgram(GLuint p) : id(p) {
        if (!p) return;
        const char* name = "grade";
        exposure = Location(p, "uExposure", name);
        tint = Location(p, "uTint", name);
        saturation = Location(p, "uSaturation", name);
        contrast = Location(p, "uContrast", name);
        vignette = Location(p, "uVignette", name);
        weight = Location(p, "uWeight", name);
        BindSampler(p, "uScene", 0, name);
    }
};

// The GL copy of one mesh. The weak pointer does not keep the mesh alive, and together with the
// version it tells whether the copy is still current. A vao of 0 means nothing has been uploaded
// yet.
struct GpuMesh {
    std::weak_ptr<Mesh> source;
    uint64_t version = 0;
    GLuint vao = 0, vbo = 0, ibo = 0, skinVbo = 0;
    // Counts indices, not triangles: a cube of 12 triangles has 36.
    GLsizei count = 0;
    bool skinned = false;  // the skin's joints and weights are bound
};

static_assert(kMaxSkinJoints == 48, "uJoints in GLShaders.h has kMaxSkinJoints entries");

// Sets the joint uniforms of a draw; false when it is drawn rigid.
bool SetJoints(GLint skinned, GLint joints, const MeshDraw& d, const GpuMesh& g) {
    // Skinning needs a mesh uploaded with its skin, matrices in the draw, and no more of them than
    // the shader's array holds. With 49 matrices the draw falls back to rigid. The empty test also
    // protects the access to joints[0] below.
    const bool on = g.skinned && !d.joints.empty() && d.joints.size() <= kMaxSkinJoints;
    // Set for rigid draws too, because a uniform keeps its value and the previous mesh may have
    // been skinned.
    glUniform1i(skinned, on ? 1 : 0);
    if (on) glUniformMatrix4fv(joints, static_cast<GLsizei>(d.joints.size()), GL_FALSE, &d.joints[0][0][0]);
    return on;
}

// Draws a part of the mesh's index list, limited to what was uploaded. With 36 indices, firstIndex
// 30 and indexCount 12, count becomes min(12, 6) = 6. The caller must have bound the mesh's vertex
// array, which supplies the index buffer.
void DrawRange(const MeshDraw& d, const GpuMesh& g) {
    const GLsizei total = g.count;
    const GLsizei first = std::min<GLsizei>(static_cast<GLsizei>(d.firstIndex), total);
    const GLsizei count = d.indexCount ? std::min<GLsizei>(static_cast<GLsizei>(d.indexCount), total - first) : total;
    // With an index buffer bound, the last argument is a byte offset and not an address: first 30
    // gives 30 * 4 = 120.
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<uintptr_t>(first) * sizeof(uint32_t)));
}

// The GL copy of one texture. Comparing the stored size with the new one decides whether Upload
// can write into the existing storage.
struct GpuTexture {
    std::weak_ptr<Texture> source;
    uint64_t version = 0;
    GLuint id = 0;
    int width = 0, height = 0;  // of the storage last allocated
};

// An offscreen colour + depth target.
struct Target {
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;

    // Makes the target w by h and reuses it while the size stays the same. A new target leaves its
    // framebuffer bound and an unchanged one binds nothing, so the caller has to bind what it
    // wants to draw to afterwards.
    void Ensure(int w, int h) {
        if (fbo && w == width && h == height) return;
        Release();
        width = w;
        height = h;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glGenTextures(1, &color);
        glBindTexture(GL_TEXTURE_2D, color);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // The default minifying filter expects mipmaps. This texture has one level, so without a
        // plain filter it would be incomplete when read without a sampler object.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        // A renderbuffer is enough for the depth, as it is used for testing and not read in a
        // shader.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            Log::Error("GL: offscreen target " + std::to_string(w) + "x" + std::to_string(h) + " is incomplete");
    }
    // Can be called repeatedly. The zeroed ids make the next Ensure allocate again.
    void Release() {
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (color) glDeleteTextures(1, &color);
        if (depth) glDeleteRenderbuffers(1, &depth);
        fbo = color = depth = 0;
        width = height = 0;
    }
};

// The light's depth, read with hardware comparison (each lookup is a bilinear 2x2 test).
struct ShadowMap {
    GLuint fbo = 0, depth = 0;
    int size = 0;

    // Same scheme as Target::Ensure, but square and without a colour image. It also leaves the new
    // framebuffer bound.
    void Ensure(int s) {
        if (fbo && s == size) return;
        Release();
        size = s;
        glGenTextures(1, &depth);
        glBindTexture(GL_TEXTURE_2D, depth);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, s, s, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // A lookup compares the given depth with the stored one and yields 1 where it is less or
        // equal, meaning lit. The linear filter averages these results: with equal weights, three
        // of four passing gives 0.75. These settings belong to the texture, so a sampler object on
        // the same unit would override them.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
        const GLenum none = GL_NONE;  // glDrawBuffer is not in GLES 3.0
        // There is no colour attachment, so drawing and reading colour are switched off; some
        // desktop GL versions otherwise report the framebuffer as incomplete.
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            Log::Error("GL: shadow map " + std::to_string(s) + " is incomplete");
    }
    void Release() {
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (depth) glDeleteTextures(1, &depth);
        fbo = depth = 0;
        size = 0;
    }
};

}  // namespace

// The GL state behind the public class. When ok is false a program is missing, and Draw then
// clears the picture and shows it without drawing anything into it.
struct GLRenderBackend::Impl {
    bool ok = false;
    MeshProgram meshProgram{0};
    ColorProgram colorProgram{0};
    ScreenProgram screenProgram{0};
    GradeProgram gradeProgram{0};
    ShadowProgram shadowProgram{0};
    SkyProgram skyProgram{0};
    // emptyVao has no attributes. The core profile wants a vertex array bound even for draws whose
    // vertex shader uses none, as in DrawSky and DrawGrade.
    GLuint colorVao = 0, colorVbo = 0, screenVao = 0, screenVbo = 0, emptyVao = 0;
    // Upload returns this one when a texture is null, has no size or lacks pixels, so callers can
    // bind the result without a check.
    GLuint whiteTexture = 0;
    GLuint clampSampler = 0, repeatSampler = 0;
    // One entry for each distinct setting, searched in order. Entries stay until the destructor.
    std::vector<std::pair<TextureSampling, GLuint>> samplers;  // for textures that ask for their own
    // Keyed by address. Adding entries to an unordered_map does not move the existing ones, so a
    // pointer from Upload stays good until Prune erases its entry.
    std::unordered_map<const Mesh*, GpuMesh> meshes;
    std::unordered_map<const Texture*, GpuTexture> textures;
    Target scene, scaled;
    ShadowMap shadowMap;
    bool shadowReady = false;  // the map holds this frame's casters
    Mat4 shadowMatrix{1.0f};   // world to map coordinates and depth in 0..1
    float shadowTexelWorld = 0;
    // Zero means no output size was given, and Draw then takes the size of the frame.
    int outputWidth = 0, outputHeight = 0;
    // Size of the last picture put into the window, which ReadPixels reads back.
    int lastWidth = 0, lastHeight = 0;
    uint64_t frames = 0;
    // A member and not a local, so its memory is reused from one list to the next.
    std::vector<UIVertex> screenVertices;

    Impl();
    ~Impl();
    const GpuMesh* Upload(const std::shared_ptr<Mesh>& mesh);
    GLuint Upload(const std::shared_ptr<Texture>& texture);
    GLuint SamplerFor(const std::shared_ptr<Texture>& texture);
    void Prune();
    void SetFogAndCamera(const SceneUniforms& u, const RenderFrame& f, const Mat4& viewProjection);
    void DrawMeshes(const RenderFrame& f, const std::vector<MeshDraw>& list, const Mat4& viewProjection);
    void DrawColored(const RenderFrame& f, const std::vector<ColorVertex>& triangles, const Mat4& viewProjection);
    void DrawScreen(const UIDrawList& list, int width, int height);
    void DrawGrade(const RenderFrame& f);
    void DrawShadowMap(const RenderFrame& f);
    void DrawSky(const RenderFrame& f, const Mat4& viewProjection);
};

// Goes on even when a program fails to link, so the errors of all six reach the log and the
// destructor finds its objects in place.
GLRenderBackend::Impl::Impl() {
    // The fog code goes in front of both the mesh and the colour fragment shader, so meshes, lines
    // and particles share one version of it.
    const std::string fogFragment = std::string(glsl::kFog);
    meshProgram = MeshProgram(Link(glsl::kMeshVertex, fogFragment + glsl::kMeshFragment, "mesh"));
    colorProgram = ColorProgram(Link(glsl::kColorVertex, fogFragment + glsl::kColorFragment, "color"));
    screenProgram = ScreenProgram(Link(glsl::kScreenVertex, glsl::kScreenFragment, "screen"));
    gradeProgram = GradeProgram(Link(glsl::kFullScreenVertex, glsl::kGradeFragment, "grade"));
    shadowProgram = ShadowProgram(Link(glsl::kShadowVertex, glsl::kShadowFragment, "shadow"));
    skyProgram = SkyProgram(Link(glsl::kFullScreenVertex, glsl::kSkyFragment, "sky"));
    ok = meshProgram.id && colorProgram.id && screenProgram.id && gradeProgram.id && shadowProgram.id && skyProgram.id;

    glGenVertexArrays(1, &colorVao);
    glGenBuffers(1, &colorVbo);
    glBindVertexArray(colorVao);
    // glVertexAttribPointer records the buffer bound at that moment in the vertex array.
    // DrawColored can therefore refill colorVbo later without describing the layout again.
    glBindBuffer(GL_ARRAY_BUFFER, colorVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ColorVertex),
                          reinterpret_cast<void*>(offsetof(ColorVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ColorVertex),
                          reinterpret_cast<void*>(offsetof(ColorVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(ColorVertex),
                          reinterpret_cast<void*>(offsetof(ColorVertex, color)));

    // Same arrangement for UI vertices, whose position has two components instead of three.
    glGenVertexArrays(1, &screenVao);
    glGenBuffers(1, &screenVbo);
    glBindVertexArray(screenVao);
    glBindBuffer(GL_ARRAY_BUFFER, screenVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UIVertex),
                          reinterpret_cast<void*>(offsetof(UIVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UIVertex), reinterpret_cast<void*>(offsetof(UIVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UIVertex),
                          reinterpret_cast<void*>(offsetof(UIVertex, color)));
    glGenVertexArrays(1, &emptyVao);
    glBindVertexArray(0);

    GLint maxTexture = 0;
    // This is the longest side the driver accepts; glTexImage2D fails with anything larger.
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    Texture::SetRendererLimit(maxTexture);

    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture);
    glBindTexture(GL_TEXTURE_2D, whiteTexture);
    // A single texel is already the full mipmap chain of a 1x1 texture, so this one can be read
    // with a mipmapping sampler as well.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);

    // A bound sampler object takes the place of the texture's own filter and wrap settings, so
    // Upload sets none of those. Clamping is for the UI and the grading pass, where repeating
    // would blend in the opposite edge; repeating is the default for meshes.
    glGenSamplers(1, &clampSampler);
    glSamplerParameteri(clampSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(clampSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(clampSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(clampSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenSamplers(1, &repeatSampler);
    glSamplerParameteri(repeatSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(repeatSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(repeatSampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glSamplerParameteri(repeatSampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

// The meshes and textures themselves may live on; their GL copies go here. This must run while the
// context still exists.
GLRenderBackend::Impl::~Impl() {
    for (auto& [k, m] : meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
        if (m.skinVbo) glDeleteBuffers(1, &m.skinVbo);
    }
    for (auto& [k, t] : textures) glDeleteTextures(1, &t.id);
    scene.Release();
    scaled.Release();
    shadowMap.Release();
    const GLuint vaos[] = {colorVao, screenVao, emptyVao};
    glDeleteVertexArrays(3, vaos);
    const GLuint buffers[] = {colorVbo, screenVbo};
    glDeleteBuffers(2, buffers);
    glDeleteTextures(1, &whiteTexture);
    const GLuint fixedSamplers[] = {clampSampler, repeatSampler};
    glDeleteSamplers(2, fixedSamplers);
    for (auto& [key, id] : samplers) glDeleteSamplers(1, &id);
    for (GLuint p :
         {meshProgram.id, colorProgram.id, screenProgram.id, gradeProgram.id, shadowProgram.id, skyProgram.id})
        if (p) glDeleteProgram(p);
}

// The mesh must not be null. DrawMeshes and DrawShadowMap check that, and that it has indices,
// before they call.
const GpuMesh* GLRenderBackend::Impl::Upload(const std::shared_ptr<Mesh>& mesh) {
    // An unknown mesh gets a fresh entry here, with vao 0 and an empty source, so it fails the
    // test below and is uploaded.
    GpuMesh& g = meshes[mesh.get()];
    // The address may have been reused by a new mesh after the old one died.
    if (g.vao && g.source.lock() == mesh && g.version == mesh->Version()) return &g;
    // A changed mesh, or a new one at an old address, keeps the GL names of the entry and just
    // replaces their contents.
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
    }
    g.source = mesh;
    g.version = mesh->Version();
    g.count = static_cast<GLsizei>(mesh->Indices().size());
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->Vertices().size() * sizeof(MeshVertex)),
                 mesh->Vertices().data(), GL_STATIC_DRAW);
    // The index buffer binding is stored in the vertex array, so this has to come after
    // glBindVertexArray. DrawRange depends on it.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->Indices().size() * sizeof(uint32_t)),
                 mesh->Indices().data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, color)));
    const MeshSkin* skin = mesh->Skin();
    // A skin with too many joints is left out, and the mesh then draws rigid in both the shadow
    // and the view pass.
    g.skinned = skin && skin->joints.size() <= kMaxSkinJoints;
    if (g.skinned) {
        if (!g.skinVbo) glGenBuffers(1, &g.skinVbo);
        glBindBuffer(GL_ARRAY_BUFFER, g.skinVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(skin->vertices.size() * sizeof(VertexSkin)),
                     skin->vertices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(4);
        // Joint numbers are passed as floats, like the weights, so the shader input has to be a
        // float vector and not an integer one.
        glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, sizeof(VertexSkin),
                              reinterpret_cast<void*>(offsetof(VertexSkin, joints)));
        glEnableVertexAttribArray(5);
        glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, sizeof(VertexSkin),
                              reinterpret_cast<void*>(offsetof(VertexSkin, weights)));
    } else {
        // The entry may have held a skinned mesh before. With the arrays left on, the draw would
        // read the old skin buffer, which need not match the new vertices.
        glDisableVertexAttribArray(4);
        glDisableVertexAttribArray(5);
    }
    // Unbound so that a later index buffer binding cannot change this mesh's vertex array.
    glBindVertexArray(0);
    return &g;
}

// Returns an id that can be bound in every case. A miss binds the texture to the active unit, so
// callers must have selected the unit they mean beforehand.
GLuint GLRenderBackend::Impl::Upload(const std::shared_ptr<Texture>& texture) {
    if (!texture || texture->Width() <= 0 || texture->Height() <= 0) return whiteTexture;
    // Looks up with find, so a texture that is rejected below leaves no entry behind. The hit has
    // to come before the pixel check, because uploading calls DropPixels.
    if (auto it = textures.find(texture.get()); it != textures.end() && it->second.id &&
                                                it->second.source.lock() == texture &&
                                                it->second.version == texture->Version())
        return it->second.id;
    // Four bytes per texel: 256 by 128 needs 131072. Converting to size_t first keeps the product
    // from overflowing int.
    if (texture->Pixels().size() < static_cast<size_t>(texture->Width()) * texture->Height() * 4) return whiteTexture;
    GpuTexture& g = textures[texture.get()];
    if (!g.id) glGenTextures(1, &g.id);
    // Has to be worked out before source is overwritten below. Comparing the owner as well as the
    // size keeps a new texture at a reused address from passing for the old one.
    const bool sameStorage = g.source.lock() == texture && g.width == texture->Width() && g.height == texture->Height();
    g.source = texture;
    g.version = texture->Version();
    glBindTexture(GL_TEXTURE_2D, g.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (sameStorage) {
        // A video frame: new pixels, same size, so the storage is reused.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texture->Width(), texture->Height(), GL_RGBA, GL_UNSIGNED_BYTE,
                        texture->Pixels().data());
        texture->DropPixels();
        return g.id;
    }
    g.width = texture->Width();
    g.height = texture->Height();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->Width(), texture->Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texture->Pixels().data());
    if (texture->sampling.mipmaps) {
        // 1000 is GL's default. It is set again because the same id may have been used without
        // mipmaps and then carries a limit of 0.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 1000);
        glGenerateMipmap(GL_TEXTURE_2D);
    } else {
        // Limits the texture to its one level, so it is complete whatever the filter.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    }
    // The driver has its own copy now.
    texture->DropPixels();
    return g.id;
}

// Null textures and default settings share repeatSampler. Other settings are looked up in the list
// and created once, so textures with equal settings share a sampler.
GLuint GLRenderBackend::Impl::SamplerFor(const std::shared_ptr<Texture>& texture) {
    if (!texture || texture->sampling == TextureSampling{}) return repeatSampler;
    const TextureSampling& s = texture->sampling;
    for (const auto& [key, id] : samplers)
        if (key == s) return id;
    auto wrap = [](TextureWrap w) {
        return w == TextureWrap::Clamp ? GL_CLAMP_TO_EDGE : w == TextureWrap::Mirror ? GL_MIRRORED_REPEAT : GL_REPEAT;
    };
    GLuint id = 0;
    glGenSamplers(1, &id);
    // Picks filtering inside a level and blending between levels. With mipmaps on and linearMin
    // off, the nearest texel is taken in each of two levels and the two are blended. Magnifying
    // has no mipmap variant, so it is a plain choice below.
    const GLint minFilter = s.mipmaps ? (s.linearMin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR)
                                      : (s.linearMin ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(id, GL_TEXTURE_MIN_FILTER, minFilter);
    glSamplerParameteri(id, GL_TEXTURE_MAG_FILTER, s.linearMag ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(id, GL_TEXTURE_WRAP_S, wrap(s.wrapS));
    glSamplerParameteri(id, GL_TEXTURE_WRAP_T, wrap(s.wrapT));
    samplers.emplace_back(s, id);
    return id;
}

// Nothing tells this class that a mesh or texture has died, so the weak pointers are checked now
// and then. It erases entries and so must not run while a pointer from Upload is in use; Draw
// calls it before the first pass.
void GLRenderBackend::Impl::Prune() {
    for (auto it = meshes.begin(); it != meshes.end();) {
        if (it->second.source.expired()) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            if (it->second.skinVbo) glDeleteBuffers(1, &it->second.skinVbo);
            it = meshes.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures.begin(); it != textures.end();) {
        if (it->second.source.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = textures.erase(it);
        } else {
            ++it;
        }
    }
}

// Writes to the program in use, so u must hold that program's locations. The matrices are stored
// by column, as GL expects, hence GL_FALSE for transposing.
void GLRenderBackend::Impl::SetFogAndCamera(const SceneUniforms& u, const RenderFrame& f, const Mat4& viewProjection) {
    glUniformMatrix4fv(u.viewProjection, 1, GL_FALSE, &viewProjection[0][0]);
    glUniform1i(u.fog, f.fog ? 1 : 0);
    glUniform3f(u.fogColor, f.fogColor.r, f.fogColor.g, f.fogColor.b);
    glUniform2f(u.fogRange, f.fogStart, f.fogEnd);
    glUniform3f(u.cameraPosition, f.cameraPosition.x, f.cameraPosition.y, f.cameraPosition.z);
}

// Sets what the whole list shares, then model, material and textures for each draw. Blending,
// depth and culling are left to Draw, which uses this for both the opaque and the transparent
// list.
void GLRenderBackend::Impl::DrawMeshes(const RenderFrame& f, const std::vector<MeshDraw>& list,
                                       const Mat4& viewProjection) {
    if (list.empty()) return;
    const MeshProgram& p = meshProgram;
    glUseProgram(p.id);
    SetFogAndCamera(p.scene, f, viewProjection);
    glUniform3f(p.lightDirection, f.lightDirection.x, f.lightDirection.y, f.lightDirection.z);
    glUniform3f(p.lightColor, f.lightColor.r, f.lightColor.g, f.lightColor.b);
    glUniform3f(p.ambient, f.ambient.r, f.ambient.g, f.ambient.b);
    glUniform3f(p.ambientGround, f.ambientGround.r, f.ambientGround.g, f.ambientGround.b);
    glUniform1i(p.shadows, shadowReady ? 1 : 0);
    // Without a map from this frame, the identity goes in instead of a matrix left over from an
    // earlier one.
    const Mat4 shadowAt = shadowReady ? shadowMatrix : Mat4(1.0f);
    glUniformMatrix4fv(p.shadowMatrix, 1, GL_FALSE, &shadowAt[0][0]);
    glUniform1f(p.shadowOffset, shadowReady ? shadowTexelWorld * 1.5f : 0.0f);
    if (shadowReady) {
        // Dividing by the map's size turns texels into map coordinates: a softness of 2 on a 2048
        // map gives about 0.00098.
        glUniform2f(p.shadowParams, f.shadowSoftness / static_cast<float>(shadowMap.size), f.shadowStrength);
        glActiveTexture(GL_TEXTURE1);
        // No sampler object here, so the depth comparison set on the texture itself stays in
        // force.
        glBindSampler(1, 0);
        glBindTexture(GL_TEXTURE_2D, shadowMap.depth);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, repeatSampler);
    for (const MeshDraw& d : list) {
        // The render system culled the frame: a draw not in view is there for the shadow map.
        if (!d.inView || !d.mesh || d.mesh->Indices().empty()) continue;
        const GpuMesh* g = Upload(d.mesh);
        // The inverse transpose keeps normals perpendicular to surfaces under uneven scaling. A
        // scale of (2, 1, 1) gives (0.5, 1, 1) for normals. Only the upper 3x3 counts, as moving
        // an object does not turn its normals.
        const glm::mat3 n = glm::transpose(glm::inverse(glm::mat3(d.model)));
        glUniformMatrix4fv(p.model, 1, GL_FALSE, &d.model[0][0]);
        glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, &n[0][0]);
        SetJoints(p.skinned, p.joints, d, *g);
        const Material& m = d.material;
        glUniform4f(p.color, m.color.r, m.color.g, m.color.b, m.color.a);
        glUniform3f(p.emissive, m.emissive.r, m.emissive.g, m.emissive.b);
        glUniform1f(p.alphaCutoff, m.alphaCutoff);
        glUniform2f(p.metalRough, m.metallic, m.roughness);
        glUniform1i(p.useTexture, m.texture ? 1 : 0);
        glBindSampler(0, SamplerFor(m.texture));
        // Unit 0 must be active at this point, both for this binding and for the one Upload makes
        // when it copies the pixels.
        glBindTexture(GL_TEXTURE_2D, Upload(m.texture));
        glUniform1i(p.useEmissiveTexture, m.emissiveTexture ? 1 : 0);
        if (m.emissiveTexture) {
            glActiveTexture(GL_TEXTURE2);
            glBindSampler(2, SamplerFor(m.emissiveTexture));
            glBindTexture(GL_TEXTURE_2D, Upload(m.emissiveTexture));
            // Back to unit 0, where the next draw binds its colour texture without selecting a
            // unit.
            glActiveTexture(GL_TEXTURE0);
        }
        if (m.doubleSided) glDisable(GL_CULL_FACE);
        // Bound after the uploads, since uploading a mesh leaves no vertex array bound.
        glBindVertexArray(g->vao);
        DrawRange(d, *g);
        // Draw turns culling on once for the whole list, so a double-sided draw has to restore it.
        if (m.doubleSided) glEnable(GL_CULL_FACE);
    }
    glBindVertexArray(0);
}

// Draws ready-made triangles, three vertices for each, with fog but without light or textures set
// here.
void GLRenderBackend::Impl::DrawColored(const RenderFrame& f, const std::vector<ColorVertex>& triangles,
                                        const Mat4& viewProjection) {
    if (triangles.empty()) return;
    glUseProgram(colorProgram.id);
    SetFogAndCamera(colorProgram.scene, f, viewProjection);
    glBindVertexArray(colorVao);
    glBindBuffer(GL_ARRAY_BUFFER, colorVbo);
    // Replaces the whole buffer and not a part of it. Draw comes here twice a frame, for lines and
    // then particles, and the driver can give the second call new memory while the first is still
    // being drawn.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(triangles.size() * sizeof(ColorVertex)), triangles.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(triangles.size()));
    glBindVertexArray(0);
}

// Puts the vertices of the whole list into one buffer and then makes a draw per command, as each
// has its own texture. The order is kept, so later commands cover earlier ones.
void GLRenderBackend::Impl::DrawScreen(const UIDrawList& list, int width, int height) {
    if (list.commands.empty()) return;
    screenVertices.clear();
    for (const UIDrawCommand& c : list.commands)
        screenVertices.insert(screenVertices.end(), c.vertices.begin(), c.vertices.end());
    if (screenVertices.empty()) return;
    glUseProgram(screenProgram.id);
    glUniform2f(screenProgram.screenSize, static_cast<float>(width), static_cast<float>(height));
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, clampSampler);
    glBindVertexArray(screenVao);
    glBindBuffer(GL_ARRAY_BUFFER, screenVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(screenVertices.size() * sizeof(UIVertex)),
                 screenVertices.data(), GL_STREAM_DRAW);
    GLint first = 0;
    for (const UIDrawCommand& c : list.commands) {
        const auto n = static_cast<GLsizei>(c.vertices.size());
        if (n == 0) continue;
        glBindTexture(GL_TEXTURE_2D, Upload(c.texture));
        // Leaves out an unfinished triangle at the end: 8 vertices draw 6. The start still moves
        // on by 8, so the next command begins at its own vertices.
        glDrawArrays(GL_TRIANGLES, first, n - n % 3);
        first += n;
    }
    glBindVertexArray(0);
}

// Copies the scene target through the grading shader into the bound framebuffer. That must be a
// different one, since reading a texture while drawing into it is undefined in GL.
void GLRenderBackend::Impl::DrawGrade(const RenderFrame& f) {
    const GradeProgram& p = gradeProgram;
    glUseProgram(p.id);
    const PostProcessProfile& pp = f.post;
    glUniform1f(p.exposure, pp.exposure);
    glUniform3f(p.tint, pp.tint.r, pp.tint.g, pp.tint.b);
    // Saturation, like the vignette below, depends on the frame's time scale as well as on the
    // profile.
    glUniform1f(p.saturation, pp.SaturationAt(f.timeScale));
    glUniform1f(p.contrast, pp.contrast);
    glUniform1f(p.vignette, pp.VignetteAt(f.timeScale));
    glUniform1f(p.weight, f.postWeight);
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, clampSampler);
    glBindTexture(GL_TEXTURE_2D, scene.color);
    glBindVertexArray(emptyVao);
    // No buffer feeds these three vertices; the vertex shader has just the vertex number to place
    // them by.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
}

// Renders the opaque casters from the light. Every early return leaves shadowReady false, and
// DrawMeshes then draws without shadows.
void GLRenderBackend::Impl::DrawShadowMap(const RenderFrame& f) {
    shadowReady = false;
    // A black light adds nothing that a shadow could take away.
    if (!f.shadows || f.lightColor.r + f.lightColor.g + f.lightColor.b <= 0) return;
    // Whether a draw is in view does not matter here: an object beside the picture can still cast
    // a shadow into it.
    const bool anyCaster =
        std::any_of(f.opaque.begin(), f.opaque.end(), [](const MeshDraw& d) { return d.castShadows; });
    if (!anyCaster) return;
    const Mat4& lightViewProjection = f.shadowViewProjection;
    shadowMap.Ensure(f.shadowResolution);
    shadowTexelWorld = 2.0f / (lightViewProjection[0][0] * static_cast<float>(shadowMap.size));
    // Moves clip space from -1..1 to 0..1: -1 becomes 0, 0 becomes 0.5 and 1 stays 1. The scale
    // stands on the right and so applies first.
    const Mat4 toMap = glm::translate(Mat4(1.0f), Vec3(0.5f)) * glm::scale(Mat4(1.0f), Vec3(0.5f));
    shadowMatrix = toMap * lightViewProjection;

    glBindFramebuffer(GL_FRAMEBUFFER, shadowMap.fbo);
    glViewport(0, 0, shadowMap.size, shadowMap.size);
    // glClear writes depth only while the depth mask is on.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    // The faces turned away from the light go into the map: lit faces never meet their own
    // depth, and open surfaces (the ground plane) cost nothing.
    glFrontFace(GL_CW);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depth a little away from the light, more on steep faces, so that rounding
    // does not make a surface shadow itself.
    glPolygonOffset(1.0f, 2.0f);
    glUseProgram(shadowProgram.id);
    glUniformMatrix4fv(shadowProgram.lightViewProjection, 1, GL_FALSE, &lightViewProjection[0][0]);
    for (const MeshDraw& d : f.opaque) {
        // Material is ignored from here on: no texture or alpha cutoff is set, so neither of them
        // shapes the shadow.
        if (!d.castShadows || !d.mesh || d.mesh->Indices().empty()) continue;
        const GpuMesh* g = Upload(d.mesh);
        glUniformMatrix4fv(shadowProgram.model, 1, GL_FALSE, &d.model[0][0]);
        // Uses the same joint matrices as the view pass, so the shadow follows the pose.
        SetJoints(shadowProgram.skinned, shadowProgram.joints, d, *g);
        glBindVertexArray(g->vao);
        DrawRange(d, *g);
    }
    glBindVertexArray(0);
    // The offset would otherwise shift the depth of the later passes too.
    glDisable(GL_POLYGON_OFFSET_FILL);
    glCullFace(GL_BACK);
    // Set last, when the map and its matrix both belong to this frame.
    shadowReady = true;
}

// Fills the view from the camera's matrices and colours, before the meshes. The horizon takes the
// fog colour and the same fog range that the meshes use.
void GLRenderBackend::Impl::DrawSky(const RenderFrame& f, const Mat4& viewProjection) {
    const SkyProgram& p = skyProgram;
    glUseProgram(p.id);
    const Mat4 inverse = glm::inverse(viewProjection);
    glUniformMatrix4fv(p.inverseViewProjection, 1, GL_FALSE, &inverse[0][0]);
    glUniform3f(p.zenith, f.clearColor.r, f.clearColor.g, f.clearColor.b);
    glUniform3f(p.horizon, f.fogColor.r, f.fogColor.g, f.fogColor.b);
    glUniform1i(p.ground, f.farGround ? 1 : 0);
    glUniform4f(p.groundColorHeight, f.farGroundColor.r, f.farGroundColor.g, f.farGroundColor.b, f.farGroundHeight);
    // As the mesh shader lights a face looking straight up, shadows aside.
    const float sun = std::max(-f.lightDirection.y, 0.0f);
    // The light direction points away from the light. With (0.6, -0.8, 0) sun is 0.8, so a light
    // of 1 and an ambient of 0.2 add up to 1.0. A light shining upwards gives 0 and leaves the
    // ambient part.
    glUniform3f(p.groundLight, f.ambient.r + f.lightColor.r * sun, f.ambient.g + f.lightColor.g * sun,
                f.ambient.b + f.lightColor.b * sun);
    glUniform3f(p.cameraPosition, f.cameraPosition.x, f.cameraPosition.y, f.cameraPosition.z);
    glUniform2f(p.fogRange, f.fogStart, f.fogEnd);
    glUniformMatrix4fv(p.viewProjection, 1, GL_FALSE, &viewProjection[0][0]);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
}

// Does not throw when a shader fails; the caller learns of it through Ok(). glGetString may return
// null, hence the question marks.
GLRenderBackend::GLRenderBackend() : impl_(std::make_unique<Impl>()) {
    if (impl_->ok) {
        const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        Log::Info(std::string("GL: ") + (version ? version : "?") + " on " + (renderer ? renderer : "?"));
    }
}

// Defined here because deleting the unique_ptr needs the complete Impl.
GLRenderBackend::~GLRenderBackend() = default;

bool GLRenderBackend::Ok() const { return impl_->ok; }

void GLRenderBackend::SetOutputSize(int width, int height) {
    // Negative sizes become 0, which stands for following the frame's size.
    impl_->outputWidth = std::max(width, 0);
    impl_->outputHeight = std::max(height, 0);
}

// Renders at the frame's size, w by h, and shows the result at the output size, ow by oh.
void GLRenderBackend::Draw(const RenderFrame& f) {
    Impl& m = *impl_;
    // An empty frame is raised to 1 by 1, as an offscreen target of size 0 would be incomplete.
    const int w = std::max(f.width, 1), h = std::max(f.height, 1);
    const int ow = m.outputWidth > 0 ? m.outputWidth : w, oh = m.outputHeight > 0 ? m.outputHeight : h;
    const bool grade = m.ok && f.postProcess && f.hasCamera;
    // A 1280x720 frame for a 1920x1080 output is drawn into the scaled target first and enlarged
    // at the end. With equal sizes that detour is left out.
    const bool rescale = ow != w || oh != h;
    m.lastWidth = ow;
    m.lastHeight = oh;
    // Runs at frames 120, 240 and so on, so a dead mesh or texture can hold its GL memory for up
    // to 120 frames.
    if (++m.frames % 120 == 0) m.Prune();

    // The 3D pass goes to the grading source, else to the rescale target, else to the window.
    GLuint after3D = 0;
    if (rescale) {
        m.scaled.Ensure(w, h);
        after3D = m.scaled.fbo;
    }
    if (grade) m.scene.Ensure(w, h);
    // Cleared here as well, because a frame without a camera skips DrawShadowMap and would keep
    // the old answer.
    m.shadowReady = false;
    if (m.ok && f.hasCamera) m.DrawShadowMap(f);
    // Bound after both Ensure calls and the shadow pass, since these may leave another framebuffer
    // bound. The viewport is set again for the same reason.
    glBindFramebuffer(GL_FRAMEBUFFER, grade ? m.scene.fbo : after3D);
    glViewport(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(f.clearColor.r, f.clearColor.g, f.clearColor.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    if (m.ok && f.hasCamera) {
        const Mat4 viewProjection = f.projection * f.view;
        if (f.fog) {
            // Depth is written, never tested: the pass lays the far ground's depth.
            glEnable(GL_DEPTH_TEST);
            // GL writes depth only while the depth test is enabled, so the test stays on and is
            // made to pass everywhere.
            glDepthFunc(GL_ALWAYS);
            glDisable(GL_CULL_FACE);
            glDisable(GL_BLEND);
            m.DrawSky(f, viewProjection);
        }
        glEnable(GL_DEPTH_TEST);
        // Goes back from GL_ALWAYS, or the meshes would cover each other in drawing order.
        glDepthFunc(GL_LEQUAL);
        // Outward winding reads clockwise on screen once the view has flipped z.
        glFrontFace(GL_CW);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glDisable(GL_BLEND);
        m.DrawMeshes(f, f.opaque, viewProjection);

        glEnable(GL_BLEND);
        // Alpha has its own source factor so that coverage adds up: 0.5 over an opaque 1 gives 0.5
        // + 0.5 = 1. With GL_SRC_ALPHA it would be 0.25 + 0.5 = 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Transparent things are still tested against the opaque depth but write none, so they do
        // not cut holes into what is drawn after them. They blend in the order of the list.
        glDepthMask(GL_FALSE);
        m.DrawMeshes(f, f.transparent, viewProjection);
        // Lines and particles are visible from both sides, whatever their winding.
        glDisable(GL_CULL_FACE);
        m.DrawColored(f, f.lineTriangles, viewProjection);
        m.DrawColored(f, f.particleTriangles, viewProjection);
        glDepthMask(GL_TRUE);
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);

    if (grade) {
        // The target changes before DrawGrade reads the scene texture. Blending is off, so the
        // graded picture replaces what was there.
        glBindFramebuffer(GL_FRAMEBUFFER, after3D);
        glViewport(0, 0, w, h);
        glDisable(GL_BLEND);
        m.DrawGrade(f);
    }

    if (m.ok) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Drawn after the grading, so the UI keeps its own colours. The overlay comes second and
        // covers it.
        if (f.ui) m.DrawScreen(*f.ui, w, h);
        m.DrawScreen(f.overlay, w, h);
        glDisable(GL_BLEND);
    }

    if (rescale) {
        // Shrinks or enlarges the finished picture, UI included, into the window. Colour is
        // enough, since depth is no longer needed.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m.scaled.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, w, h, 0, 0, ow, oh, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glUseProgram(0);
}

// Reads the window's framebuffer, so it belongs after Draw and before the buffers are swapped. It
// returns false before the first Draw. If reading fails, width and height are already set but rgba
// is unchanged.
bool GLRenderBackend::ReadPixels(int& width, int& height, std::vector<uint8_t>& rgba) {
    Impl& m = *impl_;
    if (m.lastWidth <= 0 || m.lastHeight <= 0) return false;
    width = m.lastWidth;
    height = m.lastHeight;
    std::vector<uint8_t> bottomUp(static_cast<size_t>(width) * height * 4);
    // Removes errors left by earlier calls, so that the check below speaks for glReadPixels alone.
    while (glGetError() != GL_NO_ERROR) {}
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // Rows are stored without padding, to match the row length used for copying below.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    if (glGetError() != GL_NO_ERROR) {
        Log::Error("GL: reading the frame back failed");
        return false;
    }
    rgba.resize(bottomUp.size());
    const size_t row = static_cast<size_t>(width) * 4;
    // GL starts at the bottom row and the result at the top: with a height of 720, row 0 comes
    // from row 719.
    for (int y = 0; y < height; ++y)
        std::copy_n(bottomUp.data() + static_cast<size_t>(height - 1 - y) * row, row,
                    rgba.data() + static_cast<size_t>(y) * row);
    // Blending may leave other values in the window's alpha, which would make the saved picture
    // partly transparent.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

}  // namespace platform
