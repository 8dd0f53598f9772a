// The ".c3t" half of Bundle3D: the same records read from one JSON document, parsed iteratively
// in place in its own buffer.
#include "3d/Bundle3D.h"

#include "platform/FileUtils.h"

#include <rapidjson/error/en.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstring>

namespace tesmo
{

namespace
{

using JsonValue = rapidjson::Value;

// Accepts null and values that are no object, so lookups can be chained without checks between
// them: one missing step yields null to the end of the chain, where the readers below turn it into
// zero or empty text.
const JsonValue* member(const JsonValue* object, const char* name)
{
    if (object == nullptr || !object->IsObject())
        return nullptr;
    const auto found = object->FindMember(name);
    return found == object->MemberEnd() ? nullptr : &found->value;
}

// Null and values that are no array count as empty, which lets loops over optional arrays run zero
// times.
rapidjson::SizeType arraySize(const JsonValue* array)
{
    return array != nullptr && array->IsArray() ? array->Size() : 0;
}

const JsonValue* element(const JsonValue* array, rapidjson::SizeType index)
{
    // The size check covers null as well, since arraySize is then 0 and no index is below it.
    return index < arraySize(array) ? &(*array)[index] : nullptr;
}

float floatOf(const JsonValue* value)
{
    if (value == nullptr || !value->IsNumber())
        return 0.0f;
    // Converting a double beyond float's range is undefined, so 1e300 is first brought down to
    // FLT_MAX.
    return static_cast<float>(std::clamp(value->GetDouble(), -double(FLT_MAX), double(FLT_MAX)));
}

long long integerOf(const JsonValue* value)
{
    if (value == nullptr || !value->IsNumber())
        return 0;
    if (value->IsInt64())
        return value->GetInt64();
    // Reached only by whole numbers above the signed range, since smaller ones were taken by the
    // test before; they saturate.
    if (value->IsUint64())
        return LLONG_MAX;
    // Fractions are cut towards zero, 3.7 giving 3. The bounds lie just inside the 64-bit range of
    // about 9.22e18, so the cast stays defined.
    return static_cast<long long>(std::clamp(value->GetDouble(), -9.0e18, 9.0e18));
}

int intOf(const JsonValue* value)
{
    // Saturates instead of wrapping: 3000000000 becomes 2147483647.
    return static_cast<int>(std::clamp<long long>(integerOf(value), INT_MIN, INT_MAX));
}

std::string textOf(const JsonValue* value)
{
    if (value == nullptr || !value->IsString())
        return {};
    // Built with the stored length, so a zero character inside the text does not cut it short.
    return std::string(value->GetString(), value->GetStringLength());
}

Mat4 matrixOf(const JsonValue* numbers)
{
    Mat4 matrix;
    // Numbers after the sixteenth are ignored; with fewer, the remaining elements keep what the
    // default constructor gave them.
    const rapidjson::SizeType count = std::min<rapidjson::SizeType>(16, arraySize(numbers));
    for (rapidjson::SizeType i = 0; i < count; ++i)
        matrix.m[i] = floatOf(element(numbers, i));
    return matrix;
}

void readFloats(const JsonValue* numbers, float* values, rapidjson::SizeType count)
{
    // Missing or non-numeric entries become 0, so the caller's array is always filled: a rotation
    // of three numbers gets 0 as its fourth.
    for (rapidjson::SizeType i = 0; i < count; ++i)
        values[i] = floatOf(element(numbers, i));
}

// A count the document gives for an array: false when negative or beyond the array.
bool countWithin(const JsonValue* count, const JsonValue* array, size_t* result)
{
    const long long value = integerOf(count);
    // The sign is tested first, because a negative value cast to unsigned would be huge. A missing
    // count reads as 0 and passes; a count of 10 for an array of 8 does not.
    if (value < 0 || static_cast<unsigned long long>(value) > arraySize(array))
        return false;
    *result = static_cast<size_t>(value);
    return true;
}

// The bone of one hierarchy node: its rest pose set at its index, the root taken when none yet.
int addHierarchyNode(SkinData* skindata, const JsonValue* node)
{
    const int index = skindata->getOrAddBoneIndex(textOf(member(node, "id")));
    skindata->setBoneRestPose(index, matrixOf(member(node, "tansform")));
    // The walk starts at the top node, which therefore becomes the root while the index is still
    // negative; the nodes after it leave it alone.
    if (skindata->rootBoneIndex < 0)
        skindata->rootBoneIndex = index;
    return index;
}

// Walks the hierarchy depth first with a stack of its own; false when it is deeper than a
// skeleton may be.
bool getChildMap(SkinData* skindata, const JsonValue* root)
{
    // A skin without a hierarchy is accepted: no bone is linked and no root is chosen.
    if (skindata == nullptr || root == nullptr)
        return true;
    // One node on the path from the root to the current bone; nextChild tells where to go on once
    // a child's subtree is finished.
    struct Frame
    {
        const JsonValue* node;
        int index;
        rapidjson::SizeType nextChild;
    };
    std::vector<Frame> stack;
    stack.push_back({root, addHierarchyNode(skindata, root), 0});
    while (!stack.empty())
    {
        Frame& top = stack.back();
        const JsonValue* children = member(top.node, "children");
        if (top.nextChild >= arraySize(children))
        {
            stack.pop_back();
            continue;
        }
        // Advanced before the push below, which may move the stack's storage and leave top
        // dangling. The parent's index is copied out for the same reason.
        const JsonValue* child = element(children, top.nextChild++);
        const int parentIndex = top.index;
        // The stack's size is the depth of the parent. If the limit were 3, a child of a
        // third-level node would be refused while the third level itself passes.
        if (stack.size() >= static_cast<size_t>(SkinData::kMaxBoneDepth))
            return false;
        // Linked to its parent before its own subtree is walked, so siblings keep the document's
        // order: a root with children A and B, where A has child C, is visited as root, A, C, B.
        // addHierarchyNode then looks up the same id again to set the rest pose.
        const int childIndex = skindata->getOrAddBoneIndex(textOf(member(child, "id")));
        skindata->boneChild[parentIndex].push_back(childIndex);
        stack.push_back({child, addHierarchyNode(skindata, child), 0});
    }
    return true;
}

} // namespace

bool Bundle3D::loadJson(const std::string& path)
{
    clear();
    const Data data = FileUtils::getInstance()->getDataFromFile(path);
    const size_t size = data.isNull() ? 0 : static_cast<size_t>(data.getSize());
    // One byte more than the file, for the zero that in-place parsing needs to find the end. The
    // bytes are copied because the parser writes into the buffer and its strings stay there. An
    // unreadable file leaves an empty text, which the parser rejects, so it fails on the same path
    // as bad JSON.
    _jsonBuffer = std::make_unique<char[]>(size + 1);
    if (size != 0)
        std::memcpy(_jsonBuffer.get(), data.getBytes(), size);
    _jsonBuffer[size] = '\0';
    // Iterative parsing keeps deeply nested documents from using up the call stack.
    constexpr unsigned kFlags = rapidjson::kParseInsituFlag | rapidjson::kParseIterativeFlag;
    if (_jsonReader.ParseInsitu<kFlags>(_jsonBuffer.get()).HasParseError())
    {
        // Put together before clear empties the document it is taken from.
        std::string reason = data.isNull() ? "it cannot be read, or it is empty"
                                           : "it is no JSON document (" +
                                                 std::string(rapidjson::GetParseError_En(_jsonReader.GetParseError())) +
                                                 " at byte " + std::to_string(_jsonReader.GetErrorOffset()) + ")";
        clear();
        return fail(std::move(reason));
    }
    // Any well-formed JSON gets this far, even one whose top value is no object; requests then
    // simply find no members in it.
    return true;
}

bool Bundle3D::loadMeshDataJson(MeshData* meshdata)
{
    meshdata->resetData();
    // Only the first mesh and its first body are read. If either is missing, the lookups end in
    // null and both counts read as zero, so the result is an empty mesh and not an error.
    const JsonValue* mesh = element(member(&_jsonReader, "mesh"), 0);
    const JsonValue* body = element(member(mesh, "body"), 0);

    const JsonValue* vertices = member(body, "vertices");
    const JsonValue* indices = member(body, "indices");
    size_t vertexCount = 0;
    size_t indexCount = 0;
    if (!countWithin(member(body, "vertexsize"), vertices, &vertexCount) ||
        !countWithin(member(body, "indexnum"), indices, &indexCount))
        return fail("its mesh's \"vertexsize\" or \"indexnum\" is negative or more than its array holds");

    // As in the binary format, \"vertexsize\" counts floats and not vertices.
    meshdata->vertexSizeInFloat = static_cast<int>(vertexCount);
    meshdata->vertex.resize(vertexCount);
    for (size_t i = 0; i < vertexCount; ++i)
        meshdata->vertex[i] = floatOf(element(vertices, static_cast<rapidjson::SizeType>(i)));
    meshdata->numIndex = static_cast<int>(indexCount);
    meshdata->indices.resize(indexCount);
    for (size_t i = 0; i < indexCount; ++i)
        meshdata->indices[i] = static_cast<uint16_t>(integerOf(element(indices, static_cast<rapidjson::SizeType>(i))));

    const JsonValue* attributes = member(mesh, "attributes");
    meshdata->attribCount = static_cast<int>(arraySize(attributes));
    meshdata->attribs.resize(arraySize(attributes));
    for (rapidjson::SizeType i = 0; i < arraySize(attributes); ++i)
    {
        const JsonValue* attribute = element(attributes, i);
        MeshVertexAttrib& attrib = meshdata->attribs[i];
        // A type name that is not known is stored as 0 and an attribute name that is not known as
        // -1; neither fails the mesh.
        attrib.size = intOf(member(attribute, "size"));
        attrib.type = parseGLType(textOf(member(attribute, "type")));
        attrib.vertexAttrib = parseGLProgramAttribute(textOf(member(attribute, "attribute")));
        // The same limit as in the binary loader: size 3 gives 12 bytes, and a size beyond the
        // limit gives 0.
        attrib.attribSizeBytes = attrib.size >= -(1 << 20) && attrib.size <= (1 << 20) ? 4 * attrib.size : 0;
    }
    return true;
}

bool Bundle3D::loadSkinDataJson(SkinData* skindata)
{
    const JsonValue* skin = member(&_jsonReader, "skin");
    if (skin == nullptr)
        return noRecord();
    skindata->resetData();
    // The skin array holds two different things: element 0 lists the skin bones, element 1 is the
    // root of the hierarchy.
    const JsonValue* bones = member(element(skin, 0), "bones");
    if (bones == nullptr)
        return fail("its skin has no \"bones\"");
    for (rapidjson::SizeType i = 0; i < arraySize(bones); ++i)
    {
        const JsonValue* bone = element(bones, i);
        skindata->addSkinBoneNames(textOf(member(bone, "node")));
        skindata->inverseBindPoseMatrices.push_back(matrixOf(member(bone, "bindshape")));
    }
    // Skin bones start from identity before the walk below sets the rest poses of the nodes it
    // meets.
    skindata->skinBoneOriginMatrices.resize(skindata->skinBoneNames.size(), Mat4::IDENTITY);
    // When the walk gives up, the part already visited stays in skindata, so the caller must not
    // use it after a false result.
    return getChildMap(skindata, element(skin, 1)) ||
           fail("its skin's bone hierarchy is deeper than " + std::to_string(SkinData::kMaxBoneDepth) + " levels");
}

bool Bundle3D::loadMaterialDataJson(MaterialData* materialdata)
{
    const JsonValue* material = member(&_jsonReader, "material");
    if (material == nullptr)
        return noRecord();
    const JsonValue* base = element(member(element(material, 0), "base"), 0);
    const std::string filename = textOf(member(base, "filename"));
    // A material without a texture name, or without a \"base\", succeeds with the bare model
    // directory as its path. A path that is set is thus no proof that a texture was named.
    if (filename.empty())
    {
        materialdata->texturePath = _modelRelativePath;
        return true;
    }
    const std::string texturePath = texturePathOf(filename);
    if (texturePath.empty())
        return fail("its material names no texture inside the resource folders");
    materialdata->texturePath = texturePath;
    return true;
}

bool Bundle3D::loadAnimationDataJson(Animation3DData* animationdata)
{
    const JsonValue* animations = member(&_jsonReader, "animation");
    if (animations == nullptr)
        return noRecord();
    animationdata->resetData();
    const JsonValue* animation = element(animations, 0);
    // The data has already been reset here, so an empty array costs the caller what it held
    // before, while a missing one does not.
    if (animation == nullptr)
        return fail("its \"animation\" array is empty");

    animationdata->_totalTime = floatOf(member(animation, "length"));
    const JsonValue* bones = member(animation, "bones");
    for (rapidjson::SizeType i = 0; i < arraySize(bones); ++i)
    {
        const JsonValue* bone = element(bones, i);
        const std::string boneName = textOf(member(bone, "boneId"));
        const JsonValue* keyframes = member(bone, "keyframes");
        // Keys are appended in document order and are not sorted by time.
        for (rapidjson::SizeType k = 0; k < arraySize(keyframes); ++k)
        {
            const JsonValue* keyframe = element(keyframes, k);
            const float keyTime = floatOf(member(keyframe, "keytime"));
            float values[4];
            // Each component is optional, and a map entry is created only when a key is added to
            // it. A key frame with just a rotation extends _rotationKeys alone, so a bone's three
            // lists may differ in length and key times, unlike those from a binary file.
            if (const JsonValue* translation = member(keyframe, "translation"))
            {
                readFloats(translation, values, 3);
                animationdata->_translationKeys[boneName].push_back({keyTime, Vec3(values[0], values[1], values[2])});
            }
            if (const JsonValue* rotation = member(keyframe, "rotation"))
            {
                readFloats(rotation, values, 4);
                animationdata->_rotationKeys[boneName].push_back({keyTime, Quaternion(values)});
            }
            if (const JsonValue* scale = member(keyframe, "scale"))
            {
                readFloats(scale, values, 3);
                animationdata->_scaleKeys[boneName].push_back({keyTime, Vec3(values[0], values[1], values[2])});
            }
        }
    }
    return true;
}

} // namespace tesmo
