#pragma once

#include "3d/ObjMaterialParameters.h"
#include "platform/FileStampedEntries.h"

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace tesmo
{

// One corner of a face: position, texture-coordinate and normal index, zero-based; -1 is absent.
struct vertex_index
{
    int v_idx = -1;
    int vt_idx = -1;
    int vn_idx = -1;

    bool operator<(const vertex_index& other) const
    {
        return std::tie(v_idx, vt_idx, vn_idx) < std::tie(other.v_idx, other.vt_idx, other.vn_idx);
    }
};

// Reads a Wavefront ".obj" model and its material libraries into one pool of vertices shared by
// every shape; faces are fan-triangulated and each distinct corner is stored once.
class ObjLoader
{
public:
    struct material_t
    {
        std::string name;
        float ambient[3] = {0, 0, 0};
        float diffuse[3] = {0, 0, 0};
        float specular[3] = {0, 0, 0};
        float transmittance[3] = {0, 0, 0};
        float emission[3] = {0, 0, 0};
        float shininess = 1.0f;
        float ior = 1.0f;
        float dissolve = 1.0f;
        int illum = 0;
        std::string ambient_texname;
        std::string diffuse_texname;
        std::string specular_texname;
        std::string normal_texname;
        ObjMaterialParameters unknown_parameter;
    };

    struct mesh_t
    {
        std::vector<uint16_t> indices;
    };

    struct shape_t
    {
        std::string name;
        material_t material;
        mesh_t mesh;
    };

    struct shapes_t
    {
        std::vector<float> positions;
        std::vector<float> normals;
        std::vector<float> texcoords;
        std::vector<shape_t> shapes;
        // The material libraries the model named, each stamped before it was read: what was
        // made from the model depends on them too.
        std::vector<FileStampedEntries::File> materialLibraries;

        void reset()
        {
            positions.clear();
            normals.clear();
            texcoords.clear();
            shapes.clear();
            materialLibraries.clear();
        }
    };

    using MaterialMap = std::map<std::string, material_t>;
    using VertexCache = std::map<vertex_index, unsigned int>;

    // The error text, empty on success. A file that cannot be read gives no shapes and no error;
    // a face corner outside its list, more than 65,536 distinct vertices or shapes whose copies of
    // their material take more than 64 MiB in all fail the load. Each material library is read
    // once per model, however many "mtllib" lines name it.
    static std::string LoadObj(shapes_t& shapes, const char* filename, const char* mtl_basepath = nullptr);
    // The error text, empty on success. The library must lie inside the readable folders; one
    // there that cannot be read, such as a folder, is logged as a reference that is not loaded.
    static std::string LoadMtl(MaterialMap& material_map, const char* filename, const char* mtl_basepath);
    static void InitMaterial(material_t& material);
    static std::string trim(const std::string& str);

    // Appends the face group as one shape; false when a corner addresses no vertex or the pool
    // would outgrow 16-bit indices.
    static bool exportFaceGroupToShape(VertexCache& vertexCache, shapes_t& shapes,
                                       const std::vector<float>& in_positions,
                                       const std::vector<float>& in_normals,
                                       const std::vector<float>& in_texcoords,
                                       const std::vector<std::vector<vertex_index>>& faceGroup,
                                       const material_t& material, const std::string& name);
    // The corner's pool index; -1 when it addresses no raw entry or the pool is full.
    static long updateVertex(VertexCache& vertexCache, std::vector<float>& positions,
                             std::vector<float>& normals, std::vector<float>& texcoords,
                             const std::vector<float>& in_positions, const std::vector<float>& in_normals,
                             const std::vector<float>& in_texcoords, const vertex_index& i);
};

} // namespace tesmo
