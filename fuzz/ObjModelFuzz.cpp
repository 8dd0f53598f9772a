// Feeds arbitrary text to the OBJ loader: the part before a line "#MTL" is the model, the rest
// its material library "model.mtl". What loads must make a mesh whose indices address vertices.
#include "3d/ObjLoader.h"
#include "ModelFuzzSupport.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tesmo;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find("\n#MTL\n");
    const std::string_view obj = input.substr(0, split);
    const std::string_view mtl = split == std::string_view::npos ? std::string_view() : input.substr(split + 6);
    fuzz::writeModelFile("model.mtl", reinterpret_cast<const uint8_t*>(mtl.data()), mtl.size());
    const std::string path = fuzz::writeModelFile("model.obj", reinterpret_cast<const uint8_t*>(obj.data()), obj.size());

    ObjLoader::shapes_t shapes;
    if (!ObjLoader::LoadObj(shapes, path.c_str(), fuzz::modelFolder().c_str()).empty())
        return 0;
    std::vector<uint16_t> indices;
    for (const ObjLoader::shape_t& shape : shapes.shapes)
    {
        for (uint16_t index : shape.mesh.indices)
            fuzz::require(static_cast<size_t>(index) < shapes.positions.size() / 3);
        indices.insert(indices.end(), shape.mesh.indices.begin(), shape.mesh.indices.end());
    }
    RenderMeshData mesh;
    mesh.init(shapes.positions, shapes.normals, shapes.texcoords, indices);
    return 0;
}
