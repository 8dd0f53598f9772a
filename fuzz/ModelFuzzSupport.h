#pragma once

// What the 3D model fuzz targets share: a folder of their own on the search path, and one run of
// every request a model file can meet once loaded.

#include "3d/Animation3D.h"
#include "3d/Bundle3D.h"
#include "3d/MeshSkin.h"
#include "3d/RenderMeshData.h"
#include "FuzzRequire.h"
#include "platform/FileUtils.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace tesmo::fuzz
{

// The folder the inputs are written to, made once per process and put on the search path.
inline const std::string& modelFolder()
{
    static const std::string folder = []
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tesmo-model-fuzz-XXXXXX").string();
        require(::mkdtemp(pattern.data()) != nullptr);
        const std::string path = pattern + "/";
        FileUtils::getInstance()->addSearchPath(path);
        return path;
    }();
    return folder;
}

inline std::string writeModelFile(const std::string& name, const uint8_t* data, size_t size)
{
    const std::string path = modelFolder() + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

// Constructible here, where the engine only creates them from files.
class FuzzSkin : public MeshSkin
{
public:
    FuzzSkin() = default;
};

class FuzzAnimation : public Animation3D
{
public:
    FuzzAnimation() = default;
};

// Loads the bundle afresh and runs the four record requests, the mesh check, the skin build and
// the animation build on what they give.
inline void exerciseBundle(const std::string& path)
{
    Bundle3D::destroyInstance();
    Bundle3D* bundle = Bundle3D::getInstance();
    if (!bundle->load(path))
        return;

    MeshData mesh;
    if (bundle->loadMeshData("", &mesh))
    {
        RenderMeshData data;
        if (data.init(mesh.vertex, mesh.vertexSizeInFloat, mesh.indices, mesh.numIndex, mesh.attribs))
        {
            // What GL will read: every index inside the floats.
            const size_t stride = static_cast<size_t>(data.getVertexSizeInBytes() / 4);
            for (uint16_t index : data.getIndices())
                require((static_cast<size_t>(index) + 1) * stride <= data.getVertices().size());
        }
    }

    SkinData skin;
    if (bundle->loadSkinData("", &skin))
    {
        auto* meshSkin = new FuzzSkin();
        if (meshSkin->initFromSkinData(skin))
            meshSkin->getMatrixPalette();
        meshSkin->release();
    }

    MaterialData material;
    bundle->loadMaterialData("", &material);

    Animation3DData animationData;
    if (bundle->loadAnimationData("", &animationData))
    {
        auto* animation = new FuzzAnimation();
        animation->init(animationData);
        float out[4];
        for (const auto& [bone, keys] : animationData._rotationKeys)
        {
            if (const Animation3D::Curve* curve = animation->getBoneCurveByName(bone))
            {
                if (curve->rotCurve != nullptr)
                    curve->rotCurve->evaluate(0.5f, out, EvaluateType::INT_QUAT_SLERP);
            }
        }
        animation->release();
    }
}

} // namespace tesmo::fuzz
