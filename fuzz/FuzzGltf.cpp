// glTF models, binary (.glb) and text (.gltf): any bytes are refused or read into meshes whose
// every index names a vertex, whose every normal is unit length, whose sections stay inside the
// index list and whose skin (if any) has a weight set per vertex naming joints it has. Read
// from memory, a model may not name other files, so the fuzzer never opens one.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "platform/render/GltfModel.h"
#include "platform/render/Mesh.h"

namespace {

void CheckMesh(const platform::Mesh& m) {
    for (uint32_t i : m.Indices()) FUZZ_CHECK(i < m.Vertices().size());
    FUZZ_CHECK(m.Indices().size() % 3 == 0);
    for (const platform::MeshSection& s : m.Sections())
        FUZZ_CHECK(s.firstIndex <= m.Indices().size() && s.indexCount <= m.Indices().size() - s.firstIndex);
    if (const platform::MeshSkin* skin = m.Skin()) {
        FUZZ_CHECK(skin->vertices.size() == m.Vertices().size());
        FUZZ_CHECK(skin->inverseBind.size() == skin->joints.size());
        for (const platform::VertexSkin& v : skin->vertices)
            for (int k = 0; k < 4; ++k)
                FUZZ_CHECK(v.weights[k] == 0.0f || static_cast<size_t>(v.joints[k]) < skin->joints.size());
    }
    for (const platform::MeshVertex& v : m.Vertices()) {
        FUZZ_CHECK(std::isfinite(v.position.x) && std::isfinite(v.position.y) && std::isfinite(v.position.z));
        const float len = std::sqrt(v.normal.x * v.normal.x + v.normal.y * v.normal.y + v.normal.z * v.normal.z);
        FUZZ_CHECK(std::fabs(len - 1.0f) < 1e-3f);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (fuzz::QuietLog(), true);
    (void)quiet;
    const std::vector<unsigned char> bytes(data, data + size);
    auto model = platform::GltfModel::FromBytes(bytes, "fuzz.gltf");
    if (!model) return 0;
    for (const platform::GltfPart& p : model->Parts()) {
        FUZZ_CHECK(p.mesh);
        CheckMesh(*p.mesh);
    }
    if (model->Merged()) CheckMesh(*model->Merged());
    return 0;
}
