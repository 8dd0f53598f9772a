/*
 * Reads OBJ text into shapes that share one pool of vertices, and MTL text into a map of
 * materials. LoadObj collects positions, normals, texture coordinates and faces line by line; each
 * "g" or "o" line and the end of the text export the faces gathered so far as one shape. The
 * export cuts faces into triangles and asks updateVertex for pool indices, with one cache for the
 * whole model. The small parsers share a moving token pointer into a zero-terminated line. Both
 * loaders report failure as a non-empty string, and an unreadable library does not fail the model.
 */
#include "3d/ObjLoader.h"

#include "core/Utils.h"
#include "platform/FileUtils.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>

namespace tesmo
{

namespace
{

constexpr size_t kMaxNameLength = 4095;
// Pool indices are stored as uint16_t, so 65535 is the highest that fits.
constexpr unsigned int kMaxPoolVertices = 65536;
// What the shapes' copies of their materials may take in all: a line or two of a model exports a
// shape, and each copies names that may be lines long.
constexpr size_t kMaxMaterialCopyBytes = size_t(64) << 20;

bool isSpaceOrTab(char c)
{
    return c == ' ' || c == '\t';
}

bool isSeparator(char c)
{
    // The terminating zero is not among them, so loops over this test check for it themselves.
    return c == ' ' || c == '\t' || c == '\r';
}

bool isLineEnd(char c)
{
    return c == '\0' || c == '\n' || c == '\r';
}

bool isWordBreak(char c)
{
    return c == '\0' || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

void skipSpaceTab(const char*& token)
{
    while (isSpaceOrTab(*token))
        ++token;
}

void skipToSeparator(const char*& token)
{
    while (*token != '\0' && !isSeparator(*token))
        ++token;
}

// True when the line starts with the keyword followed by a space or a tab; moves past both.
bool takeKeyword(const char*& token, const char* keyword)
{
    const size_t length = std::strlen(keyword);
    // The comparison has matched length characters before token[length] is read, so that read is
    // at the terminator at worst. The blank keeps "v" from taking a "vn" line. On false the token
    // stays put, so callers can try keywords in turn.
    if (std::strncmp(token, keyword, length) != 0 || !isSpaceOrTab(token[length]))
        return false;
    token += length + 1;
    return true;
}

float parseFloat(const char*& token)
{
    skipSpaceTab(token);
    // A missing number reads as 0, so "v 1 2" gives 1, 2, 0. Moving on to the separator, not just
    // to where strtod stopped, also steps over trailing letters: "1.5abc" is 1.5.
    const float value = static_cast<float>(std::strtod(token, nullptr));
    skipToSeparator(token);
    return value;
}

void parseFloats(const char*& token, float* values, int count)
{
    for (int i = 0; i < count; ++i)
        values[i] = parseFloat(token);
}

// atoi's reading, without its undefined result for numbers outside int.
int readInt(const char* token)
{
    const long value = std::strtol(token, nullptr, 10);
    // Where long is wider than int the value is clamped here; elsewhere strtol has already clamped
    // it.
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

int parseInt(const char*& token)
{
    skipSpaceTab(token);
    const int value = readInt(token);
    skipToSeparator(token);
    return value;
}

std::string parseName(const char*& token)
{
    skipSpaceTab(token);
    const char* start = token;
    // A longer name is cut at the limit, with the token left in the middle of the word.
    while (!isWordBreak(*token) && static_cast<size_t>(token - start) < kMaxNameLength)
        ++token;
    return std::string(start, token);
}

// A one-based, zero or end-relative index made zero-based against a list of `count` entries.
int fixIndex(int index, int count)
{
    // With 4 entries, 1 becomes 0 and -1 becomes 3, the last. -5 becomes -1, which updateVertex
    // refuses for a position and takes as absent for a normal or texture coordinate.
    if (index > 0)
        return index - 1;
    if (index == 0)
        return 0;
    return static_cast<int>(static_cast<long long>(count) + index);
}

void skipCornerPart(const char*& token)
{
    while (*token != '\0' && *token != '/' && !isSeparator(*token))
        ++token;
}

// v, v/vt, v//vn or v/vt/vn.
vertex_index parseCorner(const char*& token, int positionCount, int normalCount, int texcoordCount)
{
    vertex_index corner;
    // "7//3" gives position 6 and normal 2, and "7/5" gives position 6 and texture coordinate 4;
    // the parts left out keep the defaults of vertex_index.
    corner.v_idx = fixIndex(readInt(token), positionCount);
    skipCornerPart(token);
    if (*token != '/')
        return corner;
    ++token;
    if (*token == '/')
    {
        ++token;
        corner.vn_idx = fixIndex(readInt(token), normalCount);
        skipCornerPart(token);
        return corner;
    }
    corner.vt_idx = fixIndex(readInt(token), texcoordCount);
    skipCornerPart(token);
    if (*token == '/')
    {
        ++token;
        corner.vn_idx = fixIndex(readInt(token), normalCount);
        skipCornerPart(token);
    }
    return corner;
}

// Calls onLine with each line (a zero-terminated copy) until the text ends. Lines are read whole,
// however long: exporters write long comments, and a face of thousands of corners is one line.
template <typename OnLine>
void forEachLine(const std::string& text, OnLine onLine)
{
    size_t start = 0;
    std::string line;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        // The copy ends each line with a zero, without which strtod would skip the line break as
        // white space and read a number from the next line.
        line.assign(text, start, end - start);
        if (!onLine(line.c_str()))
            return;
        // After a last line without a break this is one past the size, which ends the loop.
        start = end + 1;
    }
}

struct FreeBytes
{
    void operator()(unsigned char* bytes) const { std::free(bytes); }
};

std::string cannotOpen(const std::string& path)
{
    return "Cannot open file [" + path + "]\n";
}

std::string textureName(const char* token)
{
    // The rest of the line is the name, so file names with spaces stay whole; only the line end is
    // cut.
    return ObjLoader::trim(std::string(token));
}

void insertMaterial(ObjLoader::MaterialMap& materials, const ObjLoader::material_t& material)
{
    // emplace leaves an existing entry alone, so the first material of a name wins.
    materials.emplace(material.name, material);
}

void addUnknownParameter(ObjLoader::material_t& material, const char* token)
{
    const char* breakAt = std::strchr(token, ' ');
    if (breakAt == nullptr)
        breakAt = std::strchr(token, '\t');
    // A line without a blank has no value and is dropped; for a repeated key the first value
    // stays.
    if (breakAt == nullptr)
        return;
    material.unknown_parameter.emplace(std::string(token, breakAt), std::string(breakAt + 1));
}

bool readMaterialLine(ObjLoader::MaterialMap& materials, ObjLoader::material_t& material, const char* token)
{
    struct ColourKey
    {
        const char* keyword;
        float* target;
    };
    const ColourKey colours[] = {{"Ka", material.ambient},       {"Kd", material.diffuse},
                                 {"Ks", material.specular},      {"Kt", material.transmittance},
                                 {"Ke", material.emission}};
    struct TextureKey
    {
        const char* keyword;
        std::string* target;
    };
    const TextureKey textures[] = {{"map_Ka", &material.ambient_texname},
                                   {"map_Kd", &material.diffuse_texname},
                                   {"map_Ks", &material.specular_texname},
                                   {"map_Ns", &material.normal_texname}};

    if (takeKeyword(token, "newmtl"))
    {
        // The previous material is complete only now. On the first "newmtl" this stores whatever
        // the lines before it set, under the name a fresh material has.
        insertMaterial(materials, material);
        ObjLoader::InitMaterial(material);
        material.name = parseName(token);
        return true;
    }
    for (const ColourKey& colour : colours)
    {
        if (takeKeyword(token, colour.keyword))
        {
            parseFloats(token, colour.target, 3);
            return true;
        }
    }
    if (takeKeyword(token, "Ns"))
        material.shininess = parseFloat(token);
    else if (takeKeyword(token, "Ni"))
        material.ior = parseFloat(token);
    else if (takeKeyword(token, "illum"))
        material.illum = parseInt(token);
    // Files rely on "Tr" setting the dissolve as it is, not inverted.
    else if (takeKeyword(token, "d") || takeKeyword(token, "Tr"))
        material.dissolve = parseFloat(token);
    else
    {
        for (const TextureKey& texture : textures)
        {
            if (takeKeyword(token, texture.keyword))
            {
                *texture.target = textureName(token);
                return true;
            }
        }
        addUnknownParameter(material, token);
    }
    return true;
}

// The line with its leading blanks skipped; null for an empty line or a comment.
const char* meaningfulLine(const char* line)
{
    const char* token = line;
    skipSpaceTab(token);
    // The carriage return check catches the empty lines of files with CR LF line ends.
    if (*token == '\0' || *token == '\r' || *token == '#')
        return nullptr;
    return token;
}

// What a copy of the material takes, its unknown parameters aside, which copies share.
size_t copyBytesOf(const ObjLoader::material_t& material)
{
    return sizeof(material) + material.name.size() + material.ambient_texname.size() +
           material.diffuse_texname.size() + material.specular_texname.size() + material.normal_texname.size();
}

// One material library as a model's first "mtllib" line naming it, in any spelling, found it.
struct LibraryReading
{
    ObjLoader::MaterialMap materials;
    // Stays false for a library that failed, so later lines naming it do not try again.
    bool read = false;
};

std::string groupName(const char* token)
{
    // Takes the whole line, keyword included, and keeps the first name only: "g body wheels" gives
    // "body".
    std::istringstream words{std::string(token)};
    std::string keyword;
    std::string name;
    words >> keyword >> name;
    return name;
}

} // namespace

std::string ObjLoader::trim(const std::string& str)
{
    const size_t last = str.find_last_not_of("\r\n");
    return last == std::string::npos ? std::string() : str.substr(0, last + 1);
}

void ObjLoader::InitMaterial(material_t& material)
{
    // ior survives the reset: after a material with "Ni 1.5", the next one starts with 1.5 until
    // its own "Ni" line.
    const float ior = material.ior;
    material = material_t();
    material.ior = ior;
}

std::string ObjLoader::LoadMtl(MaterialMap& material_map, const char* filename, const char* mtl_basepath)
{
    // Cleared first, so a failed load leaves an empty map.
    material_map.clear();
    const std::string name = filename != nullptr ? filename : "";
    const std::string base = mtl_basepath != nullptr ? mtl_basepath : "";
    const std::string path = base + name;
    const std::string allowed = utils::resolveInsideReadableFolders(base, name);
    if (allowed.empty())
        return cannotOpen(path);
    // Read through FileUtils, which refuses a folder, or a file it cannot read, with a null result
    // where a stream would throw.
    int32_t size = 0;
    const std::unique_ptr<unsigned char, FreeBytes> bytes(FileUtils::getInstance()->getFileData(allowed, "rb", &size));
    if (bytes == nullptr)
    {
        utils::logUnloadedReference("Model", base, name, "is no file that can be read");
        return cannotOpen(path);
    }
    const std::string text(reinterpret_cast<const char*>(bytes.get()), static_cast<size_t>(size));

    material_t material;
    InitMaterial(material);
    forEachLine(text,
                [&](const char* line)
                {
                    if (const char* token = meaningfulLine(line))
                        readMaterialLine(material_map, material, token);
                    return true;
                });
    // No "newmtl" follows the last material, so it is stored here.
    insertMaterial(material_map, material);
    return {};
}

long ObjLoader::updateVertex(VertexCache& vertexCache, std::vector<float>& positions, std::vector<float>& normals,
                             std::vector<float>& texcoords, const std::vector<float>& in_positions,
                             const std::vector<float>& in_normals, const std::vector<float>& in_texcoords,
                             const vertex_index& i)
{
    // Looked up before the limit is tested, so corners already in the pool still work when it is
    // full.
    const auto found = vertexCache.find(i);
    if (found != vertexCache.end())
        return static_cast<long>(found->second);

    // Dividing the list size by the width counts whole entries: 9 floats of width 3 allow indices
    // 0 to 2.
    const auto within = [](int index, const std::vector<float>& list, size_t width)
    { return index >= 0 && static_cast<size_t>(index) < list.size() / width; };
    // All three parts are checked before anything is appended, so a refused corner leaves the pool
    // as it was. A negative normal or texture coordinate index means the corner has none.
    if (!within(i.v_idx, in_positions, 3) || (i.vn_idx >= 0 && !within(i.vn_idx, in_normals, 3)) ||
        (i.vt_idx >= 0 && !within(i.vt_idx, in_texcoords, 2)))
        return -1;
    if (positions.size() / 3 >= kMaxPoolVertices)
        return -1;

    const auto append = [](std::vector<float>& to, const std::vector<float>& from, int index, size_t width)
    {
        const auto first = from.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(index) * width);
        to.insert(to.end(), first, first + static_cast<std::ptrdiff_t>(width));
    };
    append(positions, in_positions, i.v_idx, 3);
    if (i.vn_idx >= 0)
        append(normals, in_normals, i.vn_idx, 3);
    if (i.vt_idx >= 0)
        append(texcoords, in_texcoords, i.vt_idx, 2);

    // The position just appended is the last one: 12 floats give index 3.
    const auto poolIndex = static_cast<unsigned int>(positions.size() / 3 - 1);
    vertexCache.emplace(i, poolIndex);
    return static_cast<long>(poolIndex);
}

bool ObjLoader::exportFaceGroupToShape(VertexCache& vertexCache, shapes_t& shapes,
                                       const std::vector<float>& in_positions, const std::vector<float>& in_normals,
                                       const std::vector<float>& in_texcoords,
                                       const std::vector<std::vector<vertex_index>>& faceGroup,
                                       const material_t& material, const std::string& name)
{
    if (faceGroup.empty())
        return true;

    shape_t shape;
    for (const std::vector<vertex_index>& face : faceGroup)
    {
        // Cuts the face into a fan around its first corner: a quad gives (0, 1, 2) and (0, 2, 3),
        // 6 indices. Faces of fewer than three corners add nothing.
        for (size_t k = 2; k < face.size(); ++k)
        {
            for (const vertex_index& corner : {face[0], face[k - 1], face[k]})
            {
                const long index = updateVertex(vertexCache, shapes.positions, shapes.normals, shapes.texcoords,
                                                in_positions, in_normals, in_texcoords, corner);
                // Vertices added before the failure stay in the pool; LoadObj resets it.
                if (index < 0)
                    return false;
                shape.mesh.indices.push_back(static_cast<uint16_t>(index));
            }
        }
    }
    shape.name = name;
    shape.material = material;
    shapes.shapes.push_back(std::move(shape));
    return true;
}

std::string ObjLoader::LoadObj(shapes_t& shapes, const char* filename, const char* mtl_basepath)
{
    shapes.reset();
    const std::string file = filename != nullptr ? filename : "";
    const std::string text = FileUtils::getInstance()->getStringFromFile(file);

    std::vector<float> positions;
    std::vector<float> normals;
    std::vector<float> texcoords;
    std::vector<std::vector<vertex_index>> faceGroup;
    std::string name;
    material_t material;
    InitMaterial(material);
    std::map<std::string, LibraryReading> libraries;
    const MaterialMap noMaterials;
    // Points at an empty map until an "mtllib" line, so "usemtl" needs no null check. The later
    // maps live in nodes of libraries, which std::map does not move as it grows.
    const MaterialMap* materials = &noMaterials;
    VertexCache vertexCache;
    bool corrupt = false;
    size_t materialCopyBytes = 0;

    const auto exportGroup = [&]
    {
        // Counted before the copy is made, so the limit stops the export before the memory is
        // taken.
        if (!faceGroup.empty())
            materialCopyBytes += copyBytesOf(material);
        corrupt = materialCopyBytes > kMaxMaterialCopyBytes ||
                  !exportFaceGroupToShape(vertexCache, shapes, positions, normals, texcoords, faceGroup, material,
                                          name);
        faceGroup.clear();
        return !corrupt;
    };

    forEachLine(
        text,
        [&](const char* line)
        {
            const char* token = meaningfulLine(line);
            if (token == nullptr)
                return true;
            float values[3];
            if (takeKeyword(token, "v"))
            {
                parseFloats(token, values, 3);
                positions.insert(positions.end(), values, values + 3);
            }
            else if (takeKeyword(token, "vn"))
            {
                parseFloats(token, values, 3);
                normals.insert(normals.end(), values, values + 3);
            }
            else if (takeKeyword(token, "vt"))
            {
                parseFloats(token, values, 2);
                texcoords.insert(texcoords.end(), values, values + 2);
            }
            else if (takeKeyword(token, "f"))
            {
                std::vector<vertex_index> face;
                token += std::strspn(token, " \t\r");
                // parseCorner moves at least one character on each call here, so even a malformed
                // corner such as "/" cannot hold the loop.
                while (!isLineEnd(*token))
                {
                    // The counts are those at this line, so a negative index counts back from the
                    // entries read so far. A positive one may name an entry that comes later, as
                    // long as it is read before the group is exported.
                    face.push_back(parseCorner(token, static_cast<int>(positions.size() / 3),
                                               static_cast<int>(normals.size() / 3),
                                               static_cast<int>(texcoords.size() / 2)));
                    token += std::strspn(token, " \t\r");
                }
                faceGroup.push_back(std::move(face));
            }
            else if (takeKeyword(token, "usemtl"))
            {
                const auto found = materials->find(parseName(token));
                if (found != materials->end())
                    material = found->second;
                else
                    InitMaterial(material);
            }
            else if (takeKeyword(token, "mtllib"))
            {
                const std::string library = parseName(token);
                // Known by where it lies, so that differently spelled names read it once.
                const std::string base = mtl_basepath != nullptr ? mtl_basepath : "";
                auto [named, first] = libraries.try_emplace(FileUtils::normalPath(base + library));
                LibraryReading& reading = named->second;
                if (first)
                {
                    // Listed before it is read, so a library that cannot be read is listed too.
                    shapes.materialLibraries.push_back(FileStampedEntries::File::now(named->first));
                    reading.read = LoadMtl(reading.materials, library.c_str(), mtl_basepath).empty();
                }
                materials = &reading.materials;
                if (!reading.read)
                    faceGroup.clear();
            }
            else if (takeKeyword(token, "g"))
            {
                if (!exportGroup())
                    return false;
                name = groupName(line);
            }
            else if (takeKeyword(token, "o"))
            {
                if (!exportGroup())
                    return false;
                name = parseName(token);
            }
            return true;
        });
    // The last group has no "g" or "o" line after it. After a failure this must be skipped:
    // faceGroup is empty by then, so another run could succeed and clear corrupt.
    if (!corrupt)
        exportGroup();
    if (corrupt)
    {
        shapes.reset();
        return "Face addresses no vertex, or too many vertices or shapes, in [" + file + "]\n";
    }
    return {};
}

} // namespace tesmo
