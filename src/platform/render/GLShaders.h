#pragma once
// Shader sources of the GL backend (internal). Every program starts with kGlslHeader, so a
// GLES 3.0 build changes only that line ("#version 300 es" plus a float precision). The
// backend looks each uniform up by name once, when the program links: a uniform renamed or
// dropped here is renamed or dropped there too (a missing one is logged at start-up).
namespace platform::glsl {

#ifdef __EMSCRIPTEN__
inline constexpr const char* kGlslHeader =
    "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n";
#else
inline constexpr const char* kGlslHeader = "#version 330 core\n";
#endif

// A skinned mesh (uSkinned 1) is placed by its joints' world matrices, weighted per vertex:
// the same sum as SkinMatrix in Mesh.h. uJoints' length is kMaxSkinJoints.
inline constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aJoints;
layout(location = 5) in vec4 aWeights;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
uniform mat4 uShadowMatrix;
uniform float uShadowOffset;  // world units along the normal
uniform int uSkinned;
uniform mat4 uJoints[48];
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec3 vShadow;
void main() {
    vec4 world;
    if (uSkinned == 1) {
        mat4 skin = aWeights.x * uJoints[int(aJoints.x)] + aWeights.y * uJoints[int(aJoints.y)] +
                    aWeights.z * uJoints[int(aJoints.z)] + aWeights.w * uJoints[int(aJoints.w)];
        world = skin * vec4(aPosition, 1.0);
        vNormal = mat3(skin) * aNormal;
    } else {
        world = uModel * vec4(aPosition, 1.0);
        vNormal = uNormalMatrix * aNormal;
    }
    vWorld = world.xyz;
    vUv = aUv;
    vColor = aColor;
    // The map's projection is affine, so its coordinates interpolate exactly. Pushing the
    // lookup out along the normal keeps lit faces from shadowing themselves.
    vShadow = (uShadowMatrix * vec4(world.xyz + normalize(vNormal) * uShadowOffset, 1.0)).xyz;
    gl_Position = uViewProjection * world;
}
)";

inline constexpr const char* kFog = R"(
uniform int uFog;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform vec3 uCameraPosition;
vec3 ApplyFog(vec3 c, vec3 world) {
    if (uFog == 0) return c;
    float d = length(world - uCameraPosition);
    float f = clamp((d - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
    return mix(c, uFogColor, f);
}
)";

inline constexpr const char* kMeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec3 vShadow;
out vec4 fragColor;
uniform vec4 uColor;
uniform vec3 uEmissive;
uniform sampler2D uTexture;
uniform int uUseTexture;
uniform sampler2D uEmissiveTexture;
uniform int uUseEmissiveTexture;
uniform float uAlphaCutoff;  // below 0: nothing is cut
uniform vec2 uMetalRough;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uAmbientGround;
uniform int uShadows;
uniform sampler2DShadow uShadowMap;
// x: the filter radius in map units, y: the strength.
uniform vec2 uShadowParams;

// Two bilinear comparisons half the radius apart on a diagonal: a tent-shaped soft edge
// about three texels wide, at the cost llvmpipe can afford on every ground pixel.
float Lit(float diffuse) {
    if (uShadows == 0 || diffuse <= 0.0) return 1.0;
    vec3 s = vShadow;
    if (s.x <= 0.0 || s.x >= 1.0 || s.y <= 0.0 || s.y >= 1.0 || s.z >= 1.0) return 1.0;
    vec2 r = vec2(0.5 * uShadowParams.x);
    float z = s.z - 0.0005;
    float seen = texture(uShadowMap, vec3(s.xy - r, z)) + texture(uShadowMap, vec3(s.xy + r, z));
    // Shadows fade out towards the map's border instead of ending at a line.
    vec2 edge = abs(s.xy * 2.0 - 1.0);
    float fade = 1.0 - smoothstep(0.85, 1.0, max(edge.x, edge.y));
    return 1.0 - uShadowParams.y * fade * (1.0 - seen * 0.5);
}

// Metal and roughness kept simple: metals lose some of their diffuse light and tint a
// Blinn-Phong highlight that tightens as roughness falls; roughness 1 adds nothing, so the
// game's matte surfaces light as they always have.
vec3 Highlight(vec3 n, vec3 base, float lit) {
    float rough = uMetalRough.y;
    if (rough >= 1.0 || lit <= 0.0) return vec3(0.0);
    vec3 toEye = normalize(uCameraPosition - vWorld);
    vec3 h = normalize(toEye - uLightDirection);
    float shininess = mix(256.0, 4.0, rough);
    vec3 f0 = mix(vec3(0.04), base, uMetalRough.x);
    return f0 * (1.0 - rough) * pow(max(dot(n, h), 0.0), shininess) * uLightColor * lit;
}

void main() {
    vec4 base = uColor * vColor;
    // Mesh uvs grow upwards; texture rows are stored top row first.
    vec2 uv = vec2(vUv.x, 1.0 - vUv.y);
    if (uUseTexture == 1) base *= texture(uTexture, uv);
    if (base.a < uAlphaCutoff) discard;
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float diffuse = max(dot(n, -uLightDirection), 0.0);
    float lit = diffuse * Lit(diffuse);
    vec3 ambient = mix(uAmbientGround, uAmbient, 0.5 + 0.5 * n.y);
    vec3 emissive = uEmissive;
    if (uUseEmissiveTexture == 1) emissive *= texture(uEmissiveTexture, uv).rgb;
    vec3 c = base.rgb * (1.0 - 0.5 * uMetalRough.x) * (ambient + uLightColor * lit) + Highlight(n, base.rgb, lit) +
             emissive;
    fragColor = vec4(ApplyFog(c, vWorld), base.a);
}
)";

// Depth only, from the light; skinned meshes as in kMeshVertex.
inline constexpr const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 4) in vec4 aJoints;
layout(location = 5) in vec4 aWeights;
uniform mat4 uModel;
uniform mat4 uLightViewProjection;
uniform int uSkinned;
uniform mat4 uJoints[48];
void main() {
    mat4 place = uModel;
    if (uSkinned == 1)
        place = aWeights.x * uJoints[int(aJoints.x)] + aWeights.y * uJoints[int(aJoints.y)] +
                aWeights.z * uJoints[int(aJoints.z)] + aWeights.w * uJoints[int(aJoints.w)];
    gl_Position = uLightViewProjection * (place * vec4(aPosition, 1.0));
}
)";

inline constexpr const char* kShadowFragment = R"(
void main() {
}
)";

// The background with fog on: the camera's colour overhead fading to the fog's at the
// horizon, and the fog's below it, so distant ground meets the sky without a seam. With a far
// ground, rays below the horizon meet a flat plane instead, lit as an upward face and fogged
// by its distance (reaching the fog colour at the horizon): the world's floor to the horizon at
// the cost of the sky pass alone. It writes the plane's depth, so meshes are drawn over it and
// what lies below it stays hidden.
inline constexpr const char* kSkyFragment = R"(
in vec2 vUv;
out vec4 fragColor;
uniform mat4 uInverseViewProjection;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform int uGround;
uniform vec4 uGroundColorHeight;  // rgb, world y
uniform vec3 uGroundLight;        // the lit colour factor of an upward face
uniform vec3 uCameraPosition;
uniform vec2 uFogRange;
uniform mat4 uViewProjection;
void main() {
    vec4 nearPoint = uInverseViewProjection * vec4(vUv * 2.0 - 1.0, -1.0, 1.0);
    vec4 farPoint = uInverseViewProjection * vec4(vUv * 2.0 - 1.0, 1.0, 1.0);
    vec3 dir = normalize(farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w);
    float t = smoothstep(0.0, 0.45, dir.y);
    vec3 c = mix(uHorizon, uZenith, sqrt(t));
    float below = uCameraPosition.y - uGroundColorHeight.w;
    if (uGround == 1 && dir.y < 0.0 && below > 0.0) {
        float d = below / -dir.y;
        float f = clamp((d - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
        c = mix(uGroundColorHeight.rgb * uGroundLight, uHorizon, f);
        // The plane's own depth, so what stands below it (backdrop walls, hill bases) is hidden.
        vec4 clip = uViewProjection * vec4(uCameraPosition + dir * d, 1.0);
        gl_FragDepth = clamp(clip.z / clip.w * 0.5 + 0.5, 0.0, 1.0);
    } else {
        gl_FragDepth = 1.0;
    }
    fragColor = vec4(c, 1.0);
}
)";

inline constexpr const char* kColorVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec2 vUv;
out vec4 vColor;
void main() {
    vWorld = aPosition;
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

inline constexpr const char* kColorFragment = R"(
in vec3 vWorld;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
    // Particles fade to a soft disc; lines carry the centre uv and stay solid.
    float d = length(vUv - vec2(0.5)) * 2.0;
    float a = vColor.a * (1.0 - smoothstep(0.55, 1.0, d));
    if (a <= 0.003) discard;
    fragColor = vec4(ApplyFog(vColor.rgb, vWorld), a);
}
)";

inline constexpr const char* kScreenVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreenSize;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition / uScreenSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

inline constexpr const char* kScreenFragment = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uTexture;
void main() {
    fragColor = vColor * texture(uTexture, vUv);
}
)";

// A triangle that covers the screen, from gl_VertexID alone.
inline constexpr const char* kFullScreenVertex = R"(
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Must match PostProcessProfile::Grade.
inline constexpr const char* kGradeFragment = R"(
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uScene;
uniform float uExposure;
uniform vec3 uTint;
uniform float uSaturation;
uniform float uContrast;
uniform float uVignette;
uniform float uWeight;
void main() {
    vec3 original = texture(uScene, vUv).rgb;
    vec3 c = original * exp2(uExposure) * uTint;
    float luma = dot(c, vec3(0.2126, 0.7152, 0.0722));
    c = mix(vec3(luma), c, uSaturation);
    c = (c - 0.5) * uContrast + 0.5;
    c = clamp(c, 0.0, 1.0);
    vec2 q = (vUv - 0.5) * 1.41421356;
    c *= 1.0 - uVignette * smoothstep(0.25, 1.0, dot(q, q));
    fragColor = vec4(mix(original, c, uWeight), 1.0);
}
)";

}  // namespace platform::glsl
