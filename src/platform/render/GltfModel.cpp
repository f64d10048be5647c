/*
 * Turns the bytes of a glTF file into engine meshes and materials. ParseGltf runs the tinygltf
 * library, whose file and image callbacks write into one shared LoadContext, so decoded images and
 * refused files are known before ReadMaterials uses them. FromBytes then reads each mesh into a
 * Geometry that keeps the file's right-handed coordinates. ToEngine converts a Geometry to the
 * engine's mirrored space, once per part and once for the whole scene that MergeScene builds from
 * the same geometries. A broken mesh or image costs only itself, while a file that does not parse
 * or needs an unknown extension gives no model.
 */
#include "platform/render/GltfModel.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>

#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

// The library's file system is ours (FsCallbacks below): its default path expansion
// (wordexp) must never see a path from a file. Images are decoded by Texture.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_FS
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#include <tiny_gltf.h>

#include "platform/io/SafeFile.h"
#include "platform/log/Log.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"

namespace platform {

namespace {

// More elements than any model needs; an accessor without a buffer view (zeros, then sparse
// values) is not allowed to make the loader allocate what a hostile count asks for.
constexpr size_t kMaxAccessorElements = size_t{1} << 24;

// A readable view of a run of elements, checked against its buffer once, so reading an
// element never leaves the buffer.
struct View {
    // Points into the model's own buffer and owns nothing, so a View is good only while that Model
    // lives and its buffers stay unchanged.
    const unsigned char* data = nullptr;
    // The stride is the distance in bytes between the starts of two elements; it exceeds the
    // element's size when attributes are interleaved.
    size_t count = 0, stride = 0;
    int componentType = 0, components = 0;
};

// Unlisted types give 0, which MakeView and ReadAccessor take as the sign of an unknown element
// type.
int ComponentSize(int componentType) {
    switch (componentType) {
        case TINYGLTF_COMPONENT_TYPE_BYTE:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return 1;
        case TINYGLTF_COMPONENT_TYPE_SHORT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return 2;
        case TINYGLTF_COMPONENT_TYPE_INT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        case TINYGLTF_COMPONENT_TYPE_FLOAT: return 4;
        default: return 0;
    }
}

// `count` elements of `components` values from `offset` into a buffer view; `useStride` takes
// the view's stride (sparse index and value runs are tightly packed).
bool MakeView(const tinygltf::Model& m, int bufferView, size_t offset, size_t count, int componentType, int components,
              bool useStride, const std::string& what, View& out, std::string& why) {
    // The library uses -1 for an index that is not set, so the sign is tested before the cast to
    // an unsigned type.
    if (bufferView < 0 || static_cast<size_t>(bufferView) >= m.bufferViews.size()) {
        why = what + " has no buffer view";
        return false;
    }
    const tinygltf::BufferView& bv = m.bufferViews[static_cast<size_t>(bufferView)];
    if (bv.buffer < 0 || static_cast<size_t>(bv.buffer) >= m.buffers.size()) {
        why = "buffer view " + std::to_string(bufferView) + " names a missing buffer";
        return false;
    }
    const std::vector<unsigned char>& buf = m.buffers[static_cast<size_t>(bv.buffer)].data;
    const int csize = ComponentSize(componentType);
    if (csize <= 0 || components <= 0) {
        why = what + " has an unknown element type";
        return false;
    }
    const size_t element = static_cast<size_t>(csize) * static_cast<size_t>(components);
    // A stride of 0 in the view means tightly packed: a VEC3 of floats then steps by 12 bytes,
    // while an interleaved view might step by 32.
    const size_t stride = useStride && bv.byteStride ? bv.byteStride : element;
    // The length is compared with what remains after the offset instead of adding the two, because
    // a sum of large values could wrap round and look small. The first test keeps the subtraction
    // from going below zero.
    const bool viewFits = bv.byteOffset <= buf.size() && bv.byteLength <= buf.size() - bv.byteOffset;
    // When the view does not fit, the length counts as 0 so that the next lines still compute with
    // bounded values; the failure is reported below.
    const size_t viewEnd = bv.byteOffset + (viewFits ? bv.byteLength : 0);
    const bool startFits = offset <= viewEnd - bv.byteOffset;
    const size_t start = bv.byteOffset + (startFits ? offset : 0);
    // The last element needs only its own size, not a full stride. Three tight VEC3 floats in a
    // 36-byte view pass, as 2 * 12 + 12 = 36; four need 48 and are refused. The division comes
    // first so that the multiplication after it cannot overflow, and the stride test before it
    // rules out a zero divisor.
    if (!viewFits || !startFits || stride < element ||
        (count > 0 && (count - 1 > (viewEnd - start) / stride || start + (count - 1) * stride + element > viewEnd))) {
        why = what + " reaches past the end of buffer " + std::to_string(bv.buffer);
        return false;
    }
    out.data = buf.data() + start;
    out.count = count;
    out.stride = stride;
    out.componentType = componentType;
    out.components = components;
    return true;
}

// One component as a number; normalized integers map to [0, 1] or [-1, 1].
double ReadNumber(const View& v, size_t i, int c, bool normalized) {
    // Neither index is checked here: MakeView has proved that elements below `count` lie inside
    // the buffer, and callers must stay below `count` and `components`.
    const unsigned char* p =
        v.data + i * v.stride + static_cast<size_t>(c) * static_cast<size_t>(ComponentSize(v.componentType));
    switch (v.componentType) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: {
            // Copied with memcpy because the address need not be aligned for a float. NaN and
            // infinity become 0, so no such value enters a vertex or an integer cast from here.
            float f;
            std::memcpy(&f, p, 4);
            return std::isfinite(f) ? f : 0.0;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return normalized ? *p / 255.0 : *p;
        case TINYGLTF_COMPONENT_TYPE_BYTE: {
            const double b = static_cast<int8_t>(*p);
            // The signed range has one more negative step: -128 / 127 is about -1.008, which the
            // maximum brings back to -1.
            return normalized ? std::max(b / 127.0, -1.0) : b;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            uint16_t s;
            std::memcpy(&s, p, 2);
            return normalized ? s / 65535.0 : s;
        }
        case TINYGLTF_COMPONENT_TYPE_SHORT: {
            int16_t s;
            std::memcpy(&s, p, 2);
            return normalized ? std::max(s / 32767.0, -1.0) : s;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
            uint32_t u;
            std::memcpy(&u, p, 4);
            // A double holds each 32-bit integer exactly, so vertex indices survive the trip
            // through Values. The normalized flag has no effect on 32-bit types.
            return u;
        }
        case TINYGLTF_COMPONENT_TYPE_INT: {
            int32_t u;
            std::memcpy(&u, p, 4);
            return u;
        }
        default: return 0.0;
    }
}

// Every value of an accessor, element after element, with a sparse accessor's substitutions
// applied over its base (zeros when it has no buffer view).
struct Values {
    // Holds count * components numbers; in a VEC3 accessor, At(2, 1) reads v[7].
    std::vector<double> v;
    size_t count = 0;
    int components = 0, componentType = 0;
    double At(size_t i, int c) const { return v[i * static_cast<size_t>(components) + static_cast<size_t>(c)]; }
    Vec3 Vec3At(size_t i) const {
        return Vec3(static_cast<float>(At(i, 0)), static_cast<float>(At(i, 1)), static_cast<float>(At(i, 2)));
    }
};

// Works in three steps: check the accessor, fill `out` from its base or with zeros, then overwrite
// the sparse elements. A sparse error comes after the base is filled, so `out` must not be used
// when this returns false.
bool ReadAccessor(const tinygltf::Model& m, int index, Values& out, std::string& why) {
    const std::string what = "accessor " + std::to_string(index);
    if (index < 0 || static_cast<size_t>(index) >= m.accessors.size()) {
        why = what + " does not exist";
        return false;
    }
    const tinygltf::Accessor& a = m.accessors[static_cast<size_t>(index)];
    const int comps = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
    if (ComponentSize(a.componentType) <= 0 || comps <= 0) {
        why = what + " has an unknown element type";
        return false;
    }
    View base;
    // An accessor with neither a buffer view nor sparse values still counts as having a base, so
    // MakeView refuses it instead of letting it read as all zeros.
    const bool hasBase = a.bufferView >= 0 || !a.sparse.isSparse;
    if (hasBase && !MakeView(m, a.bufferView, a.byteOffset, a.count, a.componentType, comps, true, what, base, why))
        return false;
    // This must stay ahead of the assign below: without a base no buffer bounds the count, and the
    // allocation would follow whatever number the file states.
    if (a.count > kMaxAccessorElements) {
        why = what + " has more than " + std::to_string(kMaxAccessorElements) + " elements";
        return false;
    }
    out.count = a.count;
    out.components = comps;
    out.componentType = a.componentType;
    out.v.assign(a.count * static_cast<size_t>(comps), 0.0);
    if (hasBase) {
        for (size_t i = 0; i < a.count; ++i)
            for (int c = 0; c < comps; ++c)
                out.v[i * static_cast<size_t>(comps) + static_cast<size_t>(c)] = ReadNumber(base, i, c, a.normalized);
    }
    if (a.sparse.isSparse) {
        // A negative count becomes 0, meaning no substitutions; the two sparse views are still
        // checked.
        const size_t n = a.sparse.count > 0 ? static_cast<size_t>(a.sparse.count) : 0;
        // Only unsigned types are let through, so a target index cannot be negative and the upper
        // bound is the one test it needs.
        const int it = a.sparse.indices.componentType;
        if (it != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE && it != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
            it != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) {
            why = what + ": sparse indices are not unsigned integers";
            return false;
        }
        View indices, values;
        // A negative byte offset is raised to 0 before the cast, which would otherwise turn it
        // into a huge unsigned number.
        if (!MakeView(m, a.sparse.indices.bufferView, static_cast<size_t>(std::max(a.sparse.indices.byteOffset, 0)), n,
                      it, 1, false, what + " (sparse indices)", indices, why) ||
            !MakeView(m, a.sparse.values.bufferView, static_cast<size_t>(std::max(a.sparse.values.byteOffset, 0)), n,
                      a.componentType, comps, false, what + " (sparse values)", values, why))
            return false;
        // Each pass replaces one whole element: with index 2 in a VEC3 accessor, v[6] to v[8] are
        // overwritten. If an index occurs twice, the later value stays.
        for (size_t k = 0; k < n; ++k) {
            const double target = ReadNumber(indices, k, 0, false);
            if (target >= static_cast<double>(a.count)) {
                why = what + ": sparse index " + std::to_string(static_cast<uint64_t>(target)) + " is past its " +
                      std::to_string(a.count) + " elements";
                return false;
            }
            const size_t i = static_cast<size_t>(target);
            for (int c = 0; c < comps; ++c)
                out.v[i * static_cast<size_t>(comps) + static_cast<size_t>(c)] = ReadNumber(values, k, c, a.normalized);
        }
    }
    return true;
}

// glTF colours are linear; the engine's material colours are sRGB like the hex colours of
// templates.
float LinearToSrgb(double c) {
    // The clamp comes first because a fractional power of a negative number is NaN; it also cuts
    // anything brighter than 1. A linear 0.5 becomes 1.055 * 0.749 - 0.055, about 0.735.
    c = std::clamp(c, 0.0, 1.0);
    return static_cast<float>(c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055);
}

// Starts from the defaults of TextureSampling and changes them by what the file's sampler states;
// TextureOf compares the result to decide whether an image can be shared.
TextureSampling SamplingOf(const tinygltf::Model& m, int sampler) {
    TextureSampling s;
    // Without a sampler the format leaves filtering to us: smooth, with mipmaps.
    s.mipmaps = true;
    // An index outside the list is treated like a missing sampler and does not fail the load.
    if (sampler < 0 || static_cast<size_t>(sampler) >= m.samplers.size()) return s;
    const tinygltf::Sampler& src = m.samplers[static_cast<size_t>(sampler)];
    auto wrap = [](int w) {
        // A value that is neither clamp nor mirror, including one left unset, repeats, which is
        // also the format's default.
        return w == TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE     ? TextureWrap::Clamp
               : w == TINYGLTF_TEXTURE_WRAP_MIRRORED_REPEAT ? TextureWrap::Mirror
                                                            : TextureWrap::Repeat;
    };
    s.wrapS = wrap(src.wrapS);
    s.wrapT = wrap(src.wrapT);
    // An unset magnification filter counts as linear, since only NEAREST turns smoothing off.
    s.linearMag = src.magFilter != TINYGLTF_TEXTURE_FILTER_NEAREST;
    // The filters without a mipmap part switch mipmaps off. The two nearest-mipmap filters end up
    // the same, as the way two mip levels are blended is not kept. Unset and linear-mipmap filters
    // keep the values set above.
    switch (src.minFilter) {
        case TINYGLTF_TEXTURE_FILTER_NEAREST: s.linearMin = false, s.mipmaps = false; break;
        case TINYGLTF_TEXTURE_FILTER_LINEAR: s.mipmaps = false; break;
        case TINYGLTF_TEXTURE_FILTER_NEAREST_MIPMAP_NEAREST:
        case TINYGLTF_TEXTURE_FILTER_NEAREST_MIPMAP_LINEAR: s.linearMin = false; break;
        default: break;
    }
    return s;
}

// What a load collects besides the model: images decoded by index, the files it opened, and
// the refusals of named files (the library reports them only as "not found").
struct LoadContext {
    // Null when the model came from bytes alone; Locate then refuses each separate file it names.
    const GltfFiles* files = nullptr;
    // Not owned: it points at the local Model of FromBytes, and LoadImage needs it to check buffer
    // views while parsing is still going on.
    const tinygltf::Model* model = nullptr;  // being filled by the library
    std::string where;
    // Indexed by glTF image number. Images that were not decoded leave null entries, and the list
    // can be shorter than the file's, so readers must test both.
    std::vector<std::shared_ptr<Texture>> images;
    // The running total of separate files read so far; ReadWholeFile caps each read at what is
    // left, so it never passes kMaxExternalBytes.
    size_t externalBytes = 0;
    std::vector<std::pair<std::string, std::string>> refusals;  // uri, why
    // A set, so a feature used by many materials is named once in the closing log line.
    std::set<std::string> notes;                                // what the model uses that is not drawn
};

// The first reason given for a file is the one kept and logged later by ParseGltf or
// ExtensionsUnderstood.
void Refuse(LoadContext& ctx, const std::string& uri, const std::string& why) {
    // The library asks for "x" and then for "./x": one file, one refusal.
    for (const auto& [u, w] : ctx.refusals)
        if (u == uri || "./" + u == uri) return;
    ctx.refusals.emplace_back(uri, why);
}

// A regular file of at most `cap` bytes; false with the reason otherwise.
bool ReadCapped(const std::filesystem::path& file, size_t cap, std::vector<unsigned char>& out, std::string& why) {
    std::error_code ec;
    // The status follows symbolic links, so a link to a regular file is accepted here; Locate is
    // what decides where a link may lead.
    const auto status = std::filesystem::status(file, ec);
    if (ec || !std::filesystem::exists(status)) {
        // FromFile compares this exact text to choose its own wording, so the two must change
        // together.
        why = "does not exist";
        return false;
    }
    // Folders, pipes and devices have no dependable size, and reading a pipe could wait forever.
    if (!std::filesystem::is_regular_file(status)) {
        why = "is not a regular file";
        return false;
    }
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        why = "cannot be read";
        return false;
    }
    // Checked before the buffer is allocated. The shift turns bytes into MiB, so 67108864 prints
    // as 64. ReadWholeFile looks for the opening words "is larger", so they must stay as they are.
    if (size > cap) {
        why = "is larger than " + std::to_string(cap >> 20) + " MiB";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    out.assign(static_cast<size_t>(size), 0);
    // An empty file succeeds without a read. A file that shrank after its size was taken makes the
    // read come up short, which is reported as a failure.
    if (!in || (size > 0 && !in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size)))) {
        why = "cannot be read";
        return false;
    }
    return true;
}

// A named file's place on disk, inside the root; false (refusal noted) otherwise.
bool Locate(LoadContext& ctx, const std::string& uri, std::filesystem::path& out) {
    // The check has two halves: ResolveUri judges the text of the path without touching the disk,
    // then canonical paths show where it really leads once links are followed. Each failure is
    // noted in the context before returning.
    if (!ctx.files) {
        Refuse(ctx, uri, "is a separate file, and this model was not loaded from the asset folder");
        return false;
    }
    std::string rel, why;
    if (!GltfModel::ResolveUri(uri, ctx.files->folder, rel, why)) {
        Refuse(ctx, uri, why);
        return false;
    }
    std::error_code ec;
    // canonical needs the path to exist, so a missing root or file ends in the same error. The
    // second call is skipped when the first failed, as its success would clear the error code.
    const std::filesystem::path root = std::filesystem::canonical(ctx.files->root, ec);
    const std::filesystem::path file =
        ec ? std::filesystem::path() : std::filesystem::canonical(ctx.files->root / rel, ec);
    if (ec) {
        Refuse(ctx, uri, "does not exist");
        return false;
    }
    // A symbolic link must not lead out either.
    const auto [r, f] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    // Paths are compared component by component, so with a root /data/assets the file
    // /data/assets-old/a.bin is outside: the match stops at "assets". Reaching the root's end
    // means that all of its components matched.
    if (r != root.end()) {
        Refuse(ctx, uri, "leads outside the asset folder");
        return false;
    }
    out = file;
    return true;
}

// Answers the library's question and, through Locate, records why a file was refused, which the
// library's own message would not say.
bool FileExists(const std::string& path, void* user) {
    std::filesystem::path file;
    return Locate(*static_cast<LoadContext*>(user), path, file);
}

// Returned unchanged, so characters a shell would expand stay plain text; Locate does all the
// resolving.
std::string ExpandFilePath(const std::string& path, void*) { return path; }

bool ReadWholeFile(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
    LoadContext& ctx = *static_cast<LoadContext*>(user);
    std::filesystem::path file;
    if (!Locate(ctx, path, file)) return false;
    std::string why;
    // Cannot go below zero, because a file is counted only after it fitted into what was left. If
    // 10 MiB remain and the limit per file is higher, this file may have 10 MiB.
    const size_t left = GltfModel::kMaxExternalBytes - ctx.externalBytes;
    if (!ReadCapped(file, std::min(left, GltfModel::kMaxFileBytes), *out, why)) {
        // When the shared total was the tighter limit, the message names that total; otherwise it
        // would give the remainder as if it were a limit for one file.
        if (why.rfind("is larger", 0) == 0 && left < GltfModel::kMaxFileBytes)
            why = "goes past the " + std::to_string(GltfModel::kMaxExternalBytes >> 20) +
                  " MiB all of a model's files may hold";
        Refuse(ctx, path, why);
        if (err) *err = why;
        return false;
    }
    // Counted per read, so a file that is read twice uses up the total twice.
    ctx.externalBytes += out->size();
    return true;
}

bool WriteWholeFile(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err = "models are never written";
    return false;
}

// Returns true on each path, because false would make the library fail the whole model over one
// picture. A skipped image leaves its entry null or absent, and TextureOf then gives the material
// no texture.
bool LoadImage(tinygltf::Image* image, const int index, std::string*, std::string*, int, int,
               const unsigned char* bytes, int size, void* user) {
    LoadContext& ctx = *static_cast<LoadContext*>(user);
    if (index < 0 || size <= 0) return true;
    // The library hands over an image's buffer view without checking that it lies inside its
    // buffer: that is checked here before a byte is read.
    if (image->bufferView >= 0 && ctx.model) {
        const auto& views = ctx.model->bufferViews;
        const auto& buffers = ctx.model->buffers;
        const size_t v = static_cast<size_t>(image->bufferView);
        // The order of these tests matters: each index is proved valid before it is used, and the
        // offset is proved to fit before it is subtracted from the size.
        const bool inside =
            v < views.size() && views[v].buffer >= 0 && static_cast<size_t>(views[v].buffer) < buffers.size() &&
            views[v].byteOffset <= buffers[static_cast<size_t>(views[v].buffer)].data.size() &&
            views[v].byteLength <= buffers[static_cast<size_t>(views[v].buffer)].data.size() - views[v].byteOffset;
        if (!inside) {
            Log::Error("GltfModel: " + ctx.where + ": image " + std::to_string(index) +
                       " reaches past the end of its buffer, so it is not drawn");
            return true;
        }
    }
    // Grows the list only as far as needed: image 3 arriving first makes four entries, the first
    // three null.
    if (ctx.images.size() <= static_cast<size_t>(index)) ctx.images.resize(static_cast<size_t>(index) + 1);
    const std::string name = image->uri.empty() ? "image " + std::to_string(index) : "image \"" + image->uri + "\"";
    ctx.images[static_cast<size_t>(index)] =
        Texture::FromEncoded(bytes, static_cast<size_t>(size), ctx.where + ": " + name);
    // The pixels live in the Texture; the library's copy is not kept.
    image->image.clear();
    return true;
}

// Null means the material is drawn without this texture. The sampling comparison below counts on
// the first loop of ReadMaterials having already set each image's sampling.
std::shared_ptr<Texture> TextureOf(const tinygltf::Model& m, const LoadContext& ctx, const tinygltf::TextureInfo& info,
                                   const char* what, std::set<std::string>& notes) {
    if (info.index < 0) return nullptr;
    // ReadPrimitive reads only TEXCOORD_0, so a texture made for another uv set would land in the
    // wrong places; it is dropped and noted instead.
    if (info.texCoord != 0) {
        notes.insert(std::string(what) + " on a second uv set");
        return nullptr;
    }
    if (static_cast<size_t>(info.index) >= m.textures.size()) return nullptr;
    const tinygltf::Texture& t = m.textures[static_cast<size_t>(info.index)];
    // A texture may name no source, and the image it names may have failed to decode; both cases
    // end without a texture.
    if (t.source < 0 || static_cast<size_t>(t.source) >= ctx.images.size() ||
        !ctx.images[static_cast<size_t>(t.source)])
        return nullptr;
    const std::shared_ptr<Texture>& image = ctx.images[static_cast<size_t>(t.source)];
    const TextureSampling sampling = SamplingOf(m, t.sampler);
    // Materials that want the same sampling share one Texture, so its pixels are held once.
    if (image->sampling == sampling) return image;
    // Another sampler over the same pixels: a texture of its own, sharing nothing mutable.
    auto copy = std::make_shared<Texture>(image->Width(), image->Height(), image->Pixels());
    copy->sampling = sampling;
    return copy;
}

// The result keeps the file's order and length, because sections and parts look materials up by
// their glTF number.
std::vector<Material> ReadMaterials(const tinygltf::Model& m, LoadContext& ctx) {
    // Images start with their first use's sampling; later uses copy when theirs differs.
    for (size_t ti = m.textures.size(); ti-- > 0;) {
        // The walk runs backwards so that the lowest texture number writes last and wins: if
        // textures 0 and 2 use the same image, 2 sets its sampling and 0 then replaces it.
        const tinygltf::Texture& t = m.textures[ti];
        if (t.source >= 0 && static_cast<size_t>(t.source) < ctx.images.size() &&
            ctx.images[static_cast<size_t>(t.source)])
            ctx.images[static_cast<size_t>(t.source)]->sampling = SamplingOf(m, t.sampler);
    }
    std::vector<Material> out;
    for (const tinygltf::Material& src : m.materials) {
        Material mat;
        const auto& pbr = src.pbrMetallicRoughness;
        const std::vector<double>& base = pbr.baseColorFactor;
        // Alpha is coverage and not a colour, so it is clamped but not converted. A factor list of
        // another length leaves the material's default colour.
        if (base.size() == 4)
            mat.color = Color{LinearToSrgb(base[0]), LinearToSrgb(base[1]), LinearToSrgb(base[2]),
                              static_cast<float>(std::clamp(base[3], 0.0, 1.0))};
        mat.texture = TextureOf(m, ctx, pbr.baseColorTexture, "a base colour texture", ctx.notes);
        double strength = 1.0;
        if (auto it = src.extensions.find("KHR_materials_emissive_strength"); it != src.extensions.end()) {
            const tinygltf::Value& v = it->second.Get("emissiveStrength");
            if (v.IsNumber()) strength = std::clamp(v.GetNumberAsDouble(), 0.0, 1000.0);
        }
        // The strength multiplies the linear factor before conversion, and LinearToSrgb stops at
        // 1: a factor of 0.1 with strength 5 gives 0.5 and so about 0.735, while 0.5 with strength
        // 4 gives 2 and ends at 1.
        if (src.emissiveFactor.size() == 3)
            mat.emissive =
                Color{LinearToSrgb(src.emissiveFactor[0] * strength), LinearToSrgb(src.emissiveFactor[1] * strength),
                      LinearToSrgb(src.emissiveFactor[2] * strength), 1.0f};
        mat.emissiveTexture = TextureOf(m, ctx, src.emissiveTexture, "an emissive texture", ctx.notes);
        mat.transparent = src.alphaMode == "BLEND";
        // Only MASK sets a cutoff; the other modes keep the material's default.
        if (src.alphaMode == "MASK") mat.alphaCutoff = static_cast<float>(std::clamp(src.alphaCutoff, 0.0, 1.0));
        mat.doubleSided = src.doubleSided;
        mat.metallic = static_cast<float>(std::clamp(pbr.metallicFactor, 0.0, 1.0));
        mat.roughness = static_cast<float>(std::clamp(pbr.roughnessFactor, 0.0, 1.0));
        // The map's values are not used: the two factors above apply to the whole surface.
        if (pbr.metallicRoughnessTexture.index >= 0) ctx.notes.insert("metallic-roughness maps");
        if (src.normalTexture.index >= 0) ctx.notes.insert("normal maps");
        if (src.occlusionTexture.index >= 0) ctx.notes.insert("occlusion maps");
        out.push_back(std::move(mat));
    }
    return out;
}

// A unit normal, or up when `n` has no usable direction (zero, infinite or not a number). It is
// scaled by its largest component first, so squaring it cannot overflow.
Vec3 UnitNormal(Vec3 n) {
    // Without this scaling, a normal of (1e30, 0, 0) would overflow a float when squared; divided
    // by its largest component it becomes (1, 0, 0).
    const float big = std::max({std::fabs(n.x), std::fabs(n.y), std::fabs(n.z)});
    if (!std::isfinite(big) || big < 1e-30f) return Vec3(0, 1, 0);
    n /= big;
    const float len = glm::length(n);
    // A NaN in y or z can pass through the maximum above. It makes the length NaN, which fails
    // this comparison and so also ends as up.
    return len > 1e-6f ? n / len : Vec3(0, 1, 0);
}

// A point a node transform took out of range (a hostile scale) is put at the origin.
Vec3 Finite(Vec3 p) {
    // Works per component: (infinity, 2, 3) becomes (0, 2, 3), keeping the coordinates that are
    // still usable.
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(p[i])) p[i] = 0.0f;
    return p;
}

Mat4 NodeMatrix(const tinygltf::Node& n) {
    // A full matrix takes the place of translation, rotation and scale. The format and glm both
    // store columns first, so the numbers are copied in order.
    if (n.matrix.size() == 16) {
        Mat4 out(1.0f);
        for (int i = 0; i < 16; ++i) glm::value_ptr(out)[i] = static_cast<float>(n.matrix[static_cast<size_t>(i)]);
        return out;
    }
    // A part the node leaves out, or gives with the wrong number of values, stays the identity.
    Mat4 t(1.0f), r(1.0f), s(1.0f);
    if (n.translation.size() == 3)
        t = glm::translate(Mat4(1.0f), Vec3(static_cast<float>(n.translation[0]), static_cast<float>(n.translation[1]),
                                            static_cast<float>(n.translation[2])));
    if (n.rotation.size() == 4) {
        // The file stores x, y, z, w, while this constructor takes w first. The length is divided
        // out in double precision before narrowing to float.
        const glm::dquat q(n.rotation[3], n.rotation[0], n.rotation[1], n.rotation[2]);
        const double len = glm::length(q);
        // A zero or broken rotation turns nothing.
        if (std::isfinite(len) && len > 1e-12) r = glm::mat4_cast(glm::quat(q / len));
    }
    if (n.scale.size() == 3)
        s = glm::scale(Mat4(1.0f), Vec3(static_cast<float>(n.scale[0]), static_cast<float>(n.scale[1]),
                                        static_cast<float>(n.scale[2])));
    // The rightmost factor acts first: with scale 2 and translation (5, 0, 0), the point (1, 0, 0)
    // goes to (2, 0, 0) and then to (7, 0, 0).
    return t * r * s;
}

// Triangles of one glTF mesh in the file's right-handed coordinates, one section per
// primitive; `skin` runs alongside `vertices` when the mesh is skinned.
struct Section {
    // Both count indices, not triangles, and `first` is a position in the index list of the
    // Geometry that holds the section.
    uint32_t first = 0, count = 0;
    // -1 stands for no material; ToEngine treats an index past the material list the same way.
    int material = -1;
};

// The primitives of one mesh are appended to the same arrays, so indices refer to the whole vertex
// list and not to one primitive's vertices.
struct Geometry {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    // Either empty or exactly as long as `vertices`; FromBytes compares the two sizes before it
    // uses a skin.
    std::vector<VertexSkin> skin;
    std::vector<Section> sections;
};

// Attribute kinds the loader reads, with the component types the format (and quantization)
// allow; anything else is refused by name instead of read as garbage.
bool TypeAllowed(const Values& v, int comps, bool allowFloat, std::initializer_list<int> ints) {
    // Judges the stored type, not the values, which ReadNumber has already converted. JOINTS_0,
    // for example, passes false for allowFloat, so joint numbers stored as floats are refused.
    if (v.components != comps) return false;
    if (v.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT) return allowFloat;
    return std::find(ints.begin(), ints.end(), v.componentType) != ints.end();
}

constexpr int kB = TINYGLTF_COMPONENT_TYPE_BYTE, kUB = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE,
              kS = TINYGLTF_COMPONENT_TYPE_SHORT, kUS = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;

// Every vertex of a skinned mesh must name one of the skin's joints.
bool JointsInSkin(const Values& joints, size_t jointCount, std::string& why) {
    // All four joints are checked even where their weight is 0, because the vertex shader looks up
    // each of the four matrices before weighting it.
    for (size_t i = 0; i < joints.count; ++i)
        for (int c = 0; c < 4; ++c)
            if (static_cast<size_t>(joints.At(i, c)) >= jointCount) {
                why = "vertex " + std::to_string(i) + " names joint " +
                      std::to_string(static_cast<size_t>(joints.At(i, c))) + " of a skin with " +
                      std::to_string(jointCount);
                return false;
            }
    return true;
}

// The primitive's whole triangles, each index checked against its `count` vertices.
bool ReadTriangles(const tinygltf::Model& m, const tinygltf::Primitive& p, size_t count, std::vector<uint32_t>& tri,
                   std::string& why) {
    if (p.indices >= 0) {
        Values idx;
        if (!ReadAccessor(m, p.indices, idx, why)) return false;
        if (idx.components != 1 || (idx.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
                                    idx.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
                                    idx.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)) {
            why = "indices are not unsigned integers";
            return false;
        }
        tri.reserve(idx.count);
        for (double i : idx.v) tri.push_back(static_cast<uint32_t>(i));
    } else {
        // Without an index list the vertices form triangles in stored order: 0 1 2, then 3 4 5.
        for (size_t i = 0; i < count; ++i) tri.push_back(static_cast<uint32_t>(i));
    }
    // Drops one or two leftover indices that make no full triangle: 8 become 6.
    tri.resize(tri.size() - tri.size() % 3);
    // ReadPrimitive uses these indices to read positions and attributes without a further check,
    // so none may reach `count`.
    for (uint32_t i : tri)
        if (i >= count) {
            why = "index " + std::to_string(i) + " is past the " + std::to_string(count) + " vertices";
            return false;
        }
    return true;
}

// Vertex i's joints and weights; without weights all on the first of its joints.
VertexSkin SkinOf(const Values& joints, const Values* weights, size_t i) {
    VertexSkin s;
    // Negative weights are raised to 0 before they are added. Weights 0.5, 0.3, 0.1 and 0 sum to
    // 0.9 and become about 0.556, 0.333, 0.111 and 0. A sum near zero is not divided by; the first
    // joint then takes the full weight.
    float sum = 0;
    for (int c = 0; c < 4; ++c) {
        s.joints[c] = static_cast<float>(joints.At(i, c));
        s.weights[c] = weights ? std::max(static_cast<float>(weights->At(i, c)), 0.0f) : (c == 0 ? 1.0f : 0.0f);
        sum += s.weights[c];
    }
    // Weights are meant to sum to one; exporters round them.
    if (sum > 1e-6f)
        s.weights /= sum;
    else
        s.weights = Vec4(1, 0, 0, 0);
    return s;
}

// Appends one primitive to `g`, which may already hold earlier ones. Everything is read and
// checked before the first append, so a failure does not leave half a primitive behind.
bool ReadPrimitive(const tinygltf::Model& m, const tinygltf::Primitive& p, size_t jointCount, Geometry& g,
                   std::string& why) {
    auto pos = p.attributes.find("POSITION");
    if (pos == p.attributes.end()) {
        why = "a primitive has no POSITION";
        return false;
    }
    Values positions;
    if (!ReadAccessor(m, pos->second, positions, why)) return false;
    if (!TypeAllowed(positions, 3, true, {kB, kUB, kS, kUS})) {
        why = "POSITION is not a VEC3 of floats or (quantized) integers";
        return false;
    }
    const size_t count = positions.count;
    // An optional attribute of the wrong shape is left out, not fatal.
    auto optional = [&](const char* name, int comps, bool allowFloat, std::initializer_list<int> ints,
                        Values& out) -> int {
        // Gives 1 for a usable attribute, 0 for one that is absent or of the wrong shape, and -1
        // when its accessor cannot be read, which fails the mesh. `out` may be filled even when
        // the answer is 0, so callers must go by the result.
        auto it = p.attributes.find(name);
        if (it == p.attributes.end()) return 0;
        if (!ReadAccessor(m, it->second, out, why)) return -1;
        const bool ok = out.count == count && TypeAllowed(out, comps, allowFloat, ints);
        return ok ? 1 : 0;
    };
    Values normals, uvs, colors, joints, weights;
    const int hasNormals = optional("NORMAL", 3, true, {kB, kS}, normals);
    const int hasUvs = optional("TEXCOORD_0", 2, true, {kB, kUB, kS, kUS}, uvs);
    int hasColors = optional("COLOR_0", 4, true, {kUB, kUS}, colors);
    // Colours may be RGBA or RGB. The second try runs only after the first found no four-component
    // match, and an RGB accessor is therefore read twice.
    if (hasColors == 0) hasColors = optional("COLOR_0", 3, true, {kUB, kUS}, colors);
    if (hasNormals < 0 || hasUvs < 0 || hasColors < 0) return false;
    // A joint count of 0 means the mesh has no skin; joint and weight attributes are then ignored.
    const bool skinned = jointCount > 0;
    int hasJoints = 0, hasWeights = 0;
    if (skinned) {
        hasJoints = optional("JOINTS_0", 4, false, {kUB, kUS}, joints);
        hasWeights = optional("WEIGHTS_0", 4, true, {kUB, kUS}, weights);
        if (hasJoints < 0 || hasWeights < 0) return false;
        // A joint outside the skin fails the mesh, unlike a joint attribute of the wrong shape,
        // which is only left out.
        if (hasJoints && !JointsInSkin(joints, jointCount, why)) return false;
    }
    std::vector<uint32_t> tri;
    if (!ReadTriangles(m, p, count, tri, why)) return false;

    // The file's v runs down from the top of the image, while the engine's mesh uvs grow upwards,
    // so v is turned over: 0.25 becomes 0.75.
    auto vertex = [&](size_t i, Vec3 n) {
        MeshVertex v{
            positions.Vec3At(i), n,
            hasUvs ? Vec2(static_cast<float>(uvs.At(i, 0)), 1.0f - static_cast<float>(uvs.At(i, 1))) : Vec2(0.0f)};
        // Vertex colours are linear in the file like the material factors and get the same
        // conversion; an RGB colour has alpha 1.
        if (hasColors)
            v.color = Color{LinearToSrgb(colors.At(i, 0)), LinearToSrgb(colors.At(i, 1)), LinearToSrgb(colors.At(i, 2)),
                            colors.components == 4 ? static_cast<float>(std::clamp(colors.At(i, 3), 0.0, 1.0)) : 1.0f};
        return v;
    };
    auto skinOf = [&](size_t i) {
        return hasJoints ? SkinOf(joints, hasWeights ? &weights : nullptr, i) : VertexSkin{};  // all on the first joint
    };
    Section section;
    // Taken before any index is added, so the section's count is simply the growth of the list by
    // the end.
    section.first = static_cast<uint32_t>(g.indices.size());
    section.material = p.material;
    // Moves this primitive's own numbering behind the vertices already present: after 24 earlier
    // vertices, its index 2 is stored as 26.
    const uint32_t base = static_cast<uint32_t>(g.vertices.size());
    if (hasNormals) {
        for (size_t i = 0; i < count; ++i) {
            g.vertices.push_back(vertex(i, UnitNormal(normals.Vec3At(i))));
            if (skinned) g.skin.push_back(skinOf(i));
        }
        for (uint32_t i : tri) g.indices.push_back(base + i);
    } else {
        // Without normals each triangle is flat: its corners get their own vertices.
        for (size_t t = 0; t + 2 < tri.size(); t += 3) {
            const Vec3 a = positions.Vec3At(tri[t]), b = positions.Vec3At(tri[t + 1]), c = positions.Vec3At(tri[t + 2]);
            // Counter-clockwise corners face outwards: a = (0, 0, 0), b = (1, 0, 0), c = (0, 1, 0)
            // give (0, 0, 1). A triangle without area has a zero cross product and gets the upward
            // normal.
            const Vec3 n = UnitNormal(glm::cross(b - a, c - a));
            // Corners are not shared, so a quad of 4 vertices and 6 indices becomes 6 vertices,
            // and vertices that no triangle uses disappear.
            for (size_t k = 0; k < 3; ++k) {
                g.indices.push_back(static_cast<uint32_t>(g.vertices.size()));
                g.vertices.push_back(vertex(tri[t + k], n));
                if (skinned) g.skin.push_back(skinOf(tri[t + k]));
            }
        }
    }
    section.count = static_cast<uint32_t>(g.indices.size()) - section.first;
    // A primitive without a whole triangle adds no section but is not an error; FromBytes checks
    // later whether the mesh has any triangles.
    if (section.count > 0) g.sections.push_back(section);
    return true;
}

// Mirrors x (right-handed file to left-handed engine) and restores the winding the mirror
// reversed; sections take their materials, a skin its joints with mirrored bind matrices.
std::shared_ptr<Mesh> ToEngine(const Geometry& g, const std::vector<Material>& materials,
                               const std::vector<std::string>& materialNames, const MeshSkin* skin,
                               const std::string& where) {
    // Works on copies because MergeScene reads the same Geometry afterwards and expects it in the
    // file's coordinates.
    std::vector<MeshVertex> vertices;
    vertices.reserve(g.vertices.size());
    for (MeshVertex v : g.vertices) {
        v.position.x = -v.position.x;
        v.normal.x = -v.normal.x;
        vertices.push_back(v);
    }
    std::vector<uint32_t> indices;
    indices.reserve(g.indices.size());
    // The triangle 0 1 2 becomes 0 2 1. Indices move only within their triangle, so each section's
    // first index and count stay valid.
    for (size_t i = 0; i + 2 < g.indices.size(); i += 3)
        indices.insert(indices.end(), {g.indices[i], g.indices[i + 2], g.indices[i + 1]});
    auto mesh = std::make_shared<Mesh>(std::move(vertices), std::move(indices));
    mesh->SetResourcePath(where);
    std::vector<MeshSection> sections;
    for (const Section& s : g.sections) {
        MeshSection out;
        out.firstIndex = s.first;
        out.indexCount = s.count;
        // A section without a valid material keeps a default Material and an empty name.
        if (s.material >= 0 && static_cast<size_t>(s.material) < materials.size()) {
            out.material = materials[static_cast<size_t>(s.material)];
            out.name = materialNames[static_cast<size_t>(s.material)];
        }
        sections.push_back(std::move(out));
    }
    mesh->SetSections(std::move(sections));
    if (skin) {
        // Conjugating by the mirror keeps each matrix a map between mirrored spaces.
        const Mat4 mirror = glm::scale(Mat4(1.0f), Vec3(-1, 1, 1));
        // The caller's skin is left as it is. For a bind matrix that only translates by (-2, 1,
        // 0), the mirrored one translates by (2, 1, 0), in line with the vertices whose x was
        // negated above.
        MeshSkin s = *skin;
        for (Mat4& ibm : s.inverseBind) ibm = mirror * ibm * mirror;
        // Joints and weights do not depend on the mirror, and the vertex order is unchanged, so
        // they are taken over one for one.
        s.vertices = g.skin;
        mesh->SetSkin(std::move(s));
    }
    return mesh;
}

// What the loader knows and uses; anything else in extensionsUsed is noted as not drawn.
bool Understood(const std::string& extension) {
    // A name belongs here only if the loader handles it: TypeAllowed's integer types cover the
    // first, ReadMaterials the second. A required extension listed here no longer stops the load.
    return extension == "KHR_mesh_quantization" || extension == "KHR_materials_emissive_strength";
}

constexpr const char* kDraco = "KHR_draco_mesh_compression";

// Reads the file as glTF binary or text; logs why and returns false when it does not load.
bool ParseGltf(const std::vector<unsigned char>& bytes, const std::string& where, LoadContext& ctx,
               tinygltf::Model& m) {
    tinygltf::TinyGLTF reader;
    // The callbacks must be set before loading starts, as the library calls them while it parses;
    // each gets the context back as its user pointer.
    reader.SetImageLoader(LoadImage, &ctx);
    reader.SetFsCallbacks({FileExists, ExpandFilePath, ReadWholeFile, WriteWholeFile, &ctx});
    std::string err, warn;
    const bool binary = bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0;
    // Leading white space before the opening brace is allowed. The character is unsigned because
    // isspace is not defined for negative values.
    const auto firstChar = std::find_if(bytes.begin(), bytes.end(), [](unsigned char c) { return !std::isspace(c); });
    const bool text = !binary && firstChar != bytes.end() && *firstChar == '{';
    if (!binary && !text) {
        Log::Error("GltfModel: " + where + ": neither a glTF binary (wrong magic) nor glTF text (no JSON object)");
        return false;
    }
    // FromFile has already capped its file, but bytes given straight to FromBytes meet the limit
    // only here.
    if (bytes.size() > GltfModel::kMaxFileBytes) {
        Log::Error("GltfModel: " + where + ": larger than " + std::to_string(GltfModel::kMaxFileBytes >> 20) + " MiB");
        return false;
    }
    // The base folder is left empty so that file names reach the callbacks as written; Locate
    // joins them to the model's folder.
    const bool ok =
        binary ? reader.LoadBinaryFromMemory(&m, &err, &warn, bytes.data(), static_cast<unsigned int>(bytes.size()), "")
               : reader.LoadASCIIFromString(&m, &err, &warn, reinterpret_cast<const char*>(bytes.data()),
                                            static_cast<unsigned int>(bytes.size()), "");
    if (!ok) {
        while (!err.empty() && err.back() == '\n') err.pop_back();
        // A refused file says why; the library would only say it was not found.
        std::string why = err.empty() ? "unreadable" : err;
        // The library's text names the file it lacked, so a refusal is used only if its path
        // occurs there; the first match wins.
        for (const auto& [uri, reason] : ctx.refusals)
            if (err.find(uri) != std::string::npos) {
                why = "buffer \"" + uri + "\" " + reason;
                break;
            }
        Log::Error("GltfModel: " + where + ": " + why);
        return false;
    }
    return true;
}

// Logs what was refused; false when the model needs an extension the loader does not have.
bool ExtensionsUnderstood(const tinygltf::Model& m, const std::string& where, LoadContext& ctx) {
    // A buffer is required, so what was refused in a model that loaded is an image: it draws
    // nothing, and the rest of the model stays.
    for (const auto& [uri, reason] : ctx.refusals)
        Log::Error("GltfModel: " + where + ": image \"" + uri + "\" " + reason + ", so it is not drawn");
    // An unknown extension in the required list ends the load; one that is merely used is noted
    // below and the model loads without it.
    for (const std::string& e : m.extensionsRequired) {
        if (e == kDraco) {
            Log::Error("GltfModel: " + where + ": compressed with Draco (" + e + "), which is not supported");
            return false;
        }
        if (!Understood(e)) {
            Log::Error("GltfModel: " + where + ": requires the extension " + e + ", which is not supported");
            return false;
        }
    }
    // Draco is left out of the notes because FromBytes reports it as an error on the mesh whose
    // primitive carries it.
    for (const std::string& e : m.extensionsUsed)
        if (!Understood(e) && e != kDraco) ctx.notes.insert(e);
    return true;
}

// Which skin each mesh is drawn with (-1: none).
std::vector<int> SkinOfMesh(const tinygltf::Model& m) {
    std::vector<int> skinOfMesh(m.meshes.size(), -1);
    // In glTF the node, not the mesh, names the skin. If several nodes draw one mesh with
    // different skins, the last in node order wins. The skin number is checked later, in
    // FromBytes.
    for (const tinygltf::Node& n : m.nodes)
        if (n.mesh >= 0 && static_cast<size_t>(n.mesh) < m.meshes.size() && n.skin >= 0)
            skinOfMesh[static_cast<size_t>(n.mesh)] = n.skin;
    return skinOfMesh;
}

// The joints of skin `s` into `part`, and its inverse bind matrices; false, with why, when
// the skin is broken.
bool ReadSkin(const tinygltf::Model& m, size_t s, GltfPart& part, MeshSkin& skin, std::string& why) {
    bool good = true;
    const tinygltf::Skin& sk = m.skins[s];
    for (int j : sk.joints) {
        if (j < 0 || static_cast<size_t>(j) >= m.nodes.size()) {
            why = "skin \"" + sk.name + "\" names joint node " + std::to_string(j) + ", which does not exist";
            good = false;
            break;
        }
        // The order must stay the skin's own, because the numbers in JOINTS_0 are positions in
        // this list and not node numbers.
        part.joints.push_back(m.nodes[static_cast<size_t>(j)].name);
    }
    // Refused here because ReadPrimitive takes a joint count of 0 to mean that the mesh has no
    // skin at all.
    if (good && sk.joints.empty()) {
        why = "skin \"" + sk.name + "\" has no joints";
        good = false;
    }
    skin.joints = part.joints;
    // Identity is the format's meaning when a skin gives no inverse bind matrices.
    skin.inverseBind.assign(part.joints.size(), Mat4(1.0f));
    if (good && sk.inverseBindMatrices >= 0) {
        Values ibm;
        if (!ReadAccessor(m, sk.inverseBindMatrices, ibm, why)) {
            good = false;
        } else if (ibm.components != 16 || ibm.count < sk.joints.size()) {
            why = "skin \"" + sk.name + "\" has fewer inverse bind matrices than joints";
            good = false;
        } else {
            // Surplus matrices are ignored. The 16 numbers are stored by columns, as in glm, so
            // they need no reordering.
            for (size_t j = 0; j < sk.joints.size(); ++j)
                for (int c = 0; c < 16; ++c) glm::value_ptr(skin.inverseBind[j])[c] = static_cast<float>(ibm.At(j, c));
        }
    }
    return good;
}

// The whole scene as one mesh, in the file's coordinates; only usable meshes take part.
Geometry MergeScene(const tinygltf::Model& m, const std::vector<Geometry>& geometry, const std::vector<bool>& usable,
                    const std::string& where) {
    Geometry merged;
    // A node reached twice (a cycle in a broken file) is not followed again, and a chain of
    // nodes deeper than any model needs is cut, so a hostile file cannot exhaust the stack.
    constexpr int kMaxNodeDepth = 64;
    std::set<int> visited;
    bool tooDeep = false;
    // A std::function because the lambda calls itself and so needs a named type that it can
    // capture.
    std::function<void(int, const Mat4&, int)> visit = [&](int ni, const Mat4& parent, int depth) {
        // Roots have depth 0, so nodes at depths 0 to 64 are visited. The flag gives one warning
        // at the end however many branches are cut.
        if (depth > kMaxNodeDepth) {
            tooDeep = true;
            return;
        }
        // The set is shared by all roots, so a node listed under two parents is placed once, under
        // the first one reached.
        if (ni < 0 || static_cast<size_t>(ni) >= m.nodes.size() || !visited.insert(ni).second) return;
        const tinygltf::Node& n = m.nodes[static_cast<size_t>(ni)];
        const Mat4 world = parent * NodeMatrix(n);
        // An unusable mesh is passed over, but the node's children are still visited below.
        if (n.mesh >= 0 && static_cast<size_t>(n.mesh) < m.meshes.size() && usable[static_cast<size_t>(n.mesh)]) {
            // Joint data is not copied, so in the merged mesh a skinned model stands in its stored
            // pose, placed by its node.
            const Geometry& g = geometry[static_cast<size_t>(n.mesh)];
            // The inverse transpose keeps normals at right angles to a surface that is stretched
            // unevenly: with scale (2, 1, 1), the direction (1, 1, 0) becomes (0.5, 1, 0). A scale
            // of 0 has no inverse, and the non-finite result becomes up in UnitNormal.
            const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(world)));
            const uint32_t base = static_cast<uint32_t>(merged.vertices.size());
            for (MeshVertex v : g.vertices) {
                v.normal = UnitNormal(nm * v.normal);
                v.position = Finite(Vec3(world * glm::vec4(v.position, 1.0f)));
                merged.vertices.push_back(v);
            }
            // A mirroring node transform turns its triangles inside out; put them back.
            const bool flip = glm::determinant(glm::mat3(world)) < 0;
            const uint32_t firstIndex = static_cast<uint32_t>(merged.indices.size());
            for (size_t i = 0; i + 2 < g.indices.size(); i += 3) {
                merged.indices.push_back(base + g.indices[i]);
                merged.indices.push_back(base + g.indices[i + (flip ? 2 : 1)]);
                merged.indices.push_back(base + g.indices[i + (flip ? 1 : 2)]);
            }
            // Only the start moves: a section starting at index 6 of its mesh starts at 42 when 36
            // indices were merged before it.
            for (Section s : g.sections) {
                s.first += firstIndex;
                merged.sections.push_back(s);
            }
        }
        for (int c : n.children) visit(c, world, depth + 1);
    };
    std::vector<int> roots;
    // Without a stated default the first scene is used. A file with no scenes has no roots, so the
    // result is empty and FromBytes sets no merged mesh.
    const int sceneIndex = m.defaultScene >= 0 ? m.defaultScene : 0;
    if (static_cast<size_t>(sceneIndex) < m.scenes.size()) roots = m.scenes[static_cast<size_t>(sceneIndex)].nodes;
    for (int r : roots) visit(r, Mat4(1.0f), 0);
    if (tooDeep)
        Log::Warning("GltfModel: " + where + ": nodes nested deeper than " + std::to_string(kMaxNodeDepth) +
                     " levels are left out of the whole model");
    return merged;
}

}  // namespace

// Null comes back only when parsing fails or a required extension is unsupported. Otherwise there
// is a model, possibly without parts, and the log says what was skipped.
std::shared_ptr<GltfModel> GltfModel::FromBytes(const std::vector<unsigned char>& bytes, const std::string& where,
                                                const GltfFiles* files) {
    tinygltf::Model m;
    LoadContext ctx;
    ctx.files = files;
    // Set before parsing, because LoadImage looks at the model's buffer views while the library is
    // filling it.
    ctx.model = &m;
    ctx.where = where;
    if (!ParseGltf(bytes, where, ctx, m)) return nullptr;
    if (!ExtensionsUnderstood(m, where, ctx)) return nullptr;

    const std::vector<Material> materials = ReadMaterials(m, ctx);
    std::vector<std::string> materialNames;
    for (const tinygltf::Material& mat : m.materials) materialNames.push_back(mat.name);

    // A skin with a joint outside the node list makes its meshes unusable.
    const std::vector<int> skinOfMesh = SkinOfMesh(m);

    auto model = std::make_shared<GltfModel>();
    // Both lists are indexed by mesh number, so MergeScene can go from a node's mesh straight to
    // its geometry.
    std::vector<Geometry> geometry(m.meshes.size());
    std::vector<bool> usable(m.meshes.size(), false);
    for (size_t mi = 0; mi < m.meshes.size(); ++mi) {
        const tinygltf::Mesh& src = m.meshes[mi];
        const std::string label = "mesh \"" + src.name + "\"";
        GltfPart part;
        part.name = src.name;
        std::string why;
        bool good = true;
        MeshSkin skin;
        if (int s = skinOfMesh[mi]; s >= 0) {
            if (static_cast<size_t>(s) >= m.skins.size()) {
                why = "skin " + std::to_string(s) + " does not exist";
                good = false;
            } else {
                good = ReadSkin(m, static_cast<size_t>(s), part, skin, why);
            }
        }
        for (const tinygltf::Primitive& p : src.primitives) {
            if (!good) break;
            if (p.extensions.count(kDraco)) {
                why = std::string("compressed with Draco (") + kDraco + "), which is not supported";
                good = false;
                break;
            }
            // The library leaves -1 when the file states no mode, which the format defines as
            // triangles. Points, lines, strips and fans are skipped without failing the mesh.
            if (p.mode != TINYGLTF_MODE_TRIANGLES && p.mode != -1) {
                Log::Warning("GltfModel: " + where + ": " + label +
                             ": a primitive that is not a triangle list is skipped");
                continue;
            }
            if (!p.targets.empty()) ctx.notes.insert("morph targets");
            // There is no break here: the test at the top of the loop stops before the next
            // primitive.
            if (!ReadPrimitive(m, p, part.joints.size(), geometry[mi], why)) good = false;
        }
        // The geometry may still hold primitives read before the failure; `usable` stays false, so
        // MergeScene does not pick them up.
        if (!good) {
            Log::Error("GltfModel: " + where + ": " + label + " skipped: " + why);
            continue;
        }
        if (geometry[mi].indices.empty()) {
            Log::Warning("GltfModel: " + where + ": " + label + " has no triangles");
            continue;
        }
        usable[mi] = true;
        const bool skinned = !part.joints.empty() && geometry[mi].skin.size() == geometry[mi].vertices.size();
        // A part stays in its mesh's own space: node transforms reach only the merged mesh. Its
        // resource path has the same "file#name" form that SplitPath takes apart.
        part.mesh = ToEngine(geometry[mi], materials, materialNames, skinned ? &skin : nullptr, where + "#" + src.name);
        // The part's single material is that of its first primitive, even if that primitive was
        // skipped; the sections keep their own materials.
        const int first = src.primitives.empty() ? -1 : src.primitives[0].material;
        if (first >= 0 && static_cast<size_t>(first) < materials.size())
            part.material = materials[static_cast<size_t>(first)];
        // Skipped meshes leave no gap, so a position in this list need not equal the glTF mesh
        // number.
        model->parts_.push_back(std::move(part));
    }

    const Geometry merged = MergeScene(m, geometry, usable, where);
    if (!merged.indices.empty()) model->merged_ = ToEngine(merged, materials, materialNames, nullptr, where);
    if (!ctx.notes.empty()) {
        std::string list;
        for (const std::string& n : ctx.notes) list += (list.empty() ? "" : ", ") + n;
        Log::Info("GltfModel: " + where + ": not drawn: " + list);
    }
    return model;
}

std::shared_ptr<GltfModel> GltfModel::FromFile(const std::filesystem::path& root, const std::string& path) {
    const std::filesystem::path file = root / path;
    std::vector<unsigned char> bytes;
    std::string why;
    if (!ReadCapped(file, kMaxFileBytes, bytes, why)) {
        Log::Error("GltfModel: " + file.string() + ": " + (why == "does not exist" ? "no such file" : why));
        return nullptr;
    }
    // For "models/car/car.gltf" the folder is "models/car". File names in the model start from
    // there and may climb with "..", but not above the root.
    GltfFiles files{root, std::filesystem::path(path).parent_path().generic_string()};
    return FromBytes(bytes, file.string(), &files);
}

std::shared_ptr<GltfModel> GltfModel::FromFile(const std::filesystem::path& file) {
    // The file's own folder becomes the root here, so the model cannot name files outside that
    // folder.
    return FromFile(file.parent_path(), file.filename().string());
}

// Looks at the text alone and does not ask whether the file exists. On success `out` is relative
// to the asset root, with no "." or ".." left in it.
bool GltfModel::ResolveUri(const std::string& uri, const std::string& folder, std::string& out, std::string& why) {
    if (uri.empty()) {
        why = "is an empty path";
        return false;
    }
    // The character is unsigned so that the bytes of UTF-8 names, from 0x80 up, do not turn
    // negative and count as control characters.
    for (unsigned char c : uri)
        if (c < 0x20 || c == 0x7F) {
            why = "holds control characters";
            return false;
        }
    if (uri.find('\\') != std::string::npos) {
        why = "uses backslashes (paths use /)";
        return false;
    }
    if (uri.front() == '/') {
        why = "is an absolute path";
        return false;
    }
    // "http:", "file:", "C:": a colon before any slash starts a scheme or a drive.
    const size_t colon = uri.find(':');
    // With no slash the search gives the largest value, so the colon in "C:" is caught as well,
    // while "a/b:c" is allowed.
    if (colon != std::string::npos && colon < uri.find('/')) {
        why = "is a URL or a drive path, not a path beside the model";
        return false;
    }
    std::vector<std::string> parts;
    auto add = [&](const std::string& path) {
        size_t start = 0;
        // The last part has no slash after it, so the search result is cut to the path's length;
        // `start` then passes the end and the loop stops.
        while (start <= path.size()) {
            const size_t slash = std::min(path.find('/', start), path.size());
            const std::string part = path.substr(start, slash - start);
            start = slash + 1;
            if (part.empty() || part == ".") continue;
            if (part == "..") {
                // Climbing above the root is refused at once, even if later parts would lead back
                // in. From "models/car", "../tex/a.png" gives "models/tex/a.png", while
                // "../../../a.png" runs out of parts.
                if (parts.empty()) return false;
                parts.pop_back();
            } else {
                parts.push_back(part);
            }
        }
        return true;
    };
    // The folder must be added first, since the ".." parts of the file name take away what the
    // folder put there.
    if (!add(folder) || !add(uri)) {
        why = "leads outside the asset folder";
        return false;
    }
    // Reached when everything cancels out, such as "tex/.." for a model in the root itself.
    if (parts.empty()) {
        why = "names a folder";
        return false;
    }
    out.clear();
    for (const std::string& p : parts) out += (out.empty() ? "" : "/") + p;
    return true;
}

// The first of several parts with the same name wins. The pointer leads into the model's own list,
// so it is good only while the model lives.
const GltfPart* GltfModel::Find(const std::string& name) const {
    for (const GltfPart& p : parts_)
        if (p.name == name) return &p;
    return nullptr;
}

// "models/car.glb#Wheel" gives the file "models/car.glb" and the part "Wheel"; without a '#' the
// part is empty. Both outputs are written even when the result is false.
bool GltfModel::SplitPath(const std::string& path, std::string& file, std::string& part) {
    const size_t hash = path.find('#');
    file = path.substr(0, hash);
    part = hash == std::string::npos ? std::string() : path.substr(hash + 1);
    auto endsWith = [&](const char* ext) {
        const size_t n = std::strlen(ext);
        // The name must be longer than the extension, so ".glb" alone does not count. The
        // comparison is case-sensitive.
        return file.size() > n && file.compare(file.size() - n, n, ext) == 0;
    };
    return endsWith(".glb") || endsWith(".gltf");
}

std::shared_ptr<Mesh> GltfModel::LoadMesh(const std::filesystem::path& resourcesDir, const std::string& path) {
    std::string file, part;
    // A path that is not a glTF path returns null without a log line; the failures further down
    // are logged.
    if (!SplitPath(path, file, part)) return nullptr;
    // Reads and parses the whole file on each call, as nothing is cached here.
    auto model = FromFile(resourcesDir, file);
    if (!model) return nullptr;
    if (part.empty()) {
        if (!model->Merged()) Log::Error("GltfModel: " + (resourcesDir / file).string() + ": no drawable mesh");
        return model->Merged();
    }
    const GltfPart* p = model->Find(part);
    if (!p) {
        Log::Error("GltfModel: " + (resourcesDir / file).string() + ": no mesh named \"" + part + "\"");
        return nullptr;
    }
    // The mesh is shared, so it outlives the model, which goes when this function returns.
    return p->mesh;
}

std::shared_ptr<Material> GltfModel::LoadMaterial(const std::filesystem::path& resourcesDir, const std::string& path) {
    std::string file, part;
    if (!SplitPath(path, file, part)) return nullptr;
    auto model = FromFile(resourcesDir, file);
    // A model can load with each of its meshes skipped; this test must come before front() is
    // called on the list.
    if (!model || model->Parts().empty()) return nullptr;
    // Without a part name the first part's material stands for the file, whereas LoadMesh returns
    // the merged scene in that case.
    const GltfPart* p = part.empty() ? &model->Parts().front() : model->Find(part);
    if (!p) {
        Log::Error("GltfModel: " + (resourcesDir / file).string() + ": no mesh named \"" + part + "\"");
        return nullptr;
    }
    // Copied because the part belongs to the local model, which is destroyed on return.
    return std::make_shared<Material>(p->material);
}

}  // namespace platform
