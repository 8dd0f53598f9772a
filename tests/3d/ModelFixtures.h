/*
 * Turns one TestModel into the bytes of a binary bundle or the text of a JSON one, so that tests
 * can load the same model through either form. On the binary side recordsOf() writes each part of
 * the model into a byte string of its own, and assembleC3b() sets these behind a header and a
 * table of offsets; a test can change the records between the two steps. On the text side c3t()
 * joins strings and nests the bones by following the links down from the root. skinnedQuad()
 * supplies a small model that uses all the parts.
 */
#pragma once

// Model files written on the spot: a byte writer and the ".c3b" and ".c3t" forms of one model
// description, with knobs to truncate, repeat and corrupt records.

#include "core/math/Mat4.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tesmo::test
{

// Little-endian bytes as a ".c3b" file lays them out.
class ByteWriter
{
public:
    ByteWriter& u8(uint8_t value)
    {
        _bytes.push_back(static_cast<char>(value));
        return *this;
    }
    ByteWriter& u16(uint16_t value) { return raw(&value, 2); }
    ByteWriter& u32(uint32_t value) { return raw(&value, 4); }
    ByteWriter& f32(float value) { return raw(&value, 4); }
    // Writes a 32-bit byte count and then the characters without a closing zero, so "hip" takes 4
    // + 3 = 7 bytes.
    ByteWriter& str(const std::string& text)
    {
        u32(static_cast<uint32_t>(text.size()));
        _bytes += text;
        return *this;
    }
    ByteWriter& mat(const Mat4& matrix) { return raw(matrix.m, 64); }
    // Adds the bytes as they are, with no count in front, unlike str().
    ByteWriter& bytes(const std::string& more)
    {
        _bytes += more;
        return *this;
    }
    const std::string& data() const { return _bytes; }

private:
    // Copies the value as it lies in memory, so the output is little-endian only on a
    // little-endian machine.
    ByteWriter& raw(const void* value, size_t size)
    {
        _bytes.append(static_cast<const char*>(value), size);
        return *this;
    }
    std::string _bytes;
};

struct ModelAttrib
{
    // An index into the names in jsonAttribName(); numbers past its end are allowed and stand for
    // an unknown attribute.
    uint32_t usage;
    // Counted in components, not bytes: a position has 3.
    uint32_t size;
};

struct ModelSkinBone
{
    std::string name;
    Mat4 inverseBindPose;
};

// Bones are tied together by name alone, so each name must be unique within a model.
struct ModelLink
{
    std::string bone;
    std::string parent;
    Mat4 transform;
};

struct ModelKeyFrame
{
    float time;
    // A quaternion with w last; 0, 0, 0, 1 is no rotation.
    float rotation[4];
    float scale[3];
    float translation[3];
};

struct ModelBoneAnimation
{
    std::string bone;
    std::vector<ModelKeyFrame> keys;
};

// One model as both bundle forms carry it. Links must name parents first, depth first, so that
// the ".c3t" hierarchy reads back in the same order.
struct TestModel
{
    std::vector<ModelAttrib> attribs;
    std::vector<float> vertices;
    std::vector<uint16_t> indices;
    // A flag of its own, so that a skin without bones can be told from a model without a skin.
    bool hasSkin = false;
    std::vector<ModelSkinBone> skinBones;
    std::string rootName;
    Mat4 rootTransform;
    std::vector<ModelLink> links;
    // Left empty, the model gets no material.
    std::string texture;
    bool hasAnimation = false;
    float length = 0.0f;
    std::vector<ModelBoneAnimation> boneAnimations;
};

// Both counts are of single values, not vertices: the four vertices of skinnedQuad(), 13 floats
// each, are written as 52.
inline std::string meshRecord(const TestModel& model)
{
    ByteWriter out;
    out.u32(static_cast<uint32_t>(model.attribs.size()));
    for (const ModelAttrib& attrib : model.attribs)
        out.u32(attrib.usage).u32(attrib.size);
    out.u32(static_cast<uint32_t>(model.vertices.size()));
    for (float value : model.vertices)
        out.f32(value);
    out.u32(static_cast<uint32_t>(model.indices.size()));
    for (uint16_t index : model.indices)
        out.u16(index);
    return out.data();
}

// The root comes before the links and without a parent name, since it has none. The link count
// therefore leaves it out.
inline std::string skinRecord(const TestModel& model)
{
    ByteWriter out;
    out.str("skin").mat(Mat4());
    out.u32(static_cast<uint32_t>(model.skinBones.size()));
    for (const ModelSkinBone& bone : model.skinBones)
        out.str(bone.name).mat(bone.inverseBindPose);
    out.str(model.rootName).mat(model.rootTransform);
    out.u32(static_cast<uint32_t>(model.links.size()));
    for (const ModelLink& link : model.links)
        out.str(link.bone).str(link.parent).mat(link.transform);
    return out.data();
}

inline std::string materialRecord(const std::string& texture)
{
    // data() refers to a string inside the temporary writer; returning by value copies it before
    // the writer is gone.
    return ByteWriter().str(texture).data();
}

// A key is 1 + 4 + 3 + 3 = 11 floats, or 44 bytes, with the scale before the translation.
inline std::string animationRecord(const TestModel& model)
{
    ByteWriter out;
    out.str("take").f32(model.length).u32(static_cast<uint32_t>(model.boneAnimations.size()));
    for (const ModelBoneAnimation& animation : model.boneAnimations)
    {
        out.str(animation.bone).u32(static_cast<uint32_t>(animation.keys.size()));
        for (const ModelKeyFrame& key : animation.keys)
        {
            out.f32(key.time);
            for (float value : key.rotation)
                out.f32(value);
            for (float value : key.scale)
                out.f32(value);
            for (float value : key.translation)
                out.f32(value);
        }
    }
    return out.data();
}

// The id and type go into the reference table, the bytes into the body of the file.
struct BundleRecord
{
    std::string id;
    uint32_t type;
    std::string bytes;
};

inline constexpr uint32_t kRecordAnimations = 3;
inline constexpr uint32_t kRecordMaterial = 16;
inline constexpr uint32_t kRecordMesh = 34;
inline constexpr uint32_t kRecordSkin = 36;

// Header, reference table and records; `cut` bytes are taken off the end.
inline std::string assembleC3b(const std::vector<BundleRecord>& records, uint8_t major = 0, uint8_t minor = 2,
                               size_t cut = 0)
{
    // Offsets count from the start of the file, so the size of the header and the whole table must
    // be known before the first entry is written. The header takes 4 signature bytes, 2 version
    // bytes and a 4-byte record count. An entry takes a 4-byte length, the id, and 8 bytes for
    // type and offset. A lone record called "mesh" thus starts at 10 + 4 + 4 + 8 = 26.
    size_t offset = 4 + 2 + 4;
    for (const BundleRecord& record : records)
        offset += 4 + record.id.size() + 8;
    ByteWriter out;
    // The length is given because a plain C string would end before the zero byte, which belongs
    // to the signature.
    out.bytes(std::string("C3B\0", 4)).u8(major).u8(minor).u32(static_cast<uint32_t>(records.size()));
    for (const BundleRecord& record : records)
    {
        out.str(record.id).u32(record.type).u32(static_cast<uint32_t>(offset));
        // Holds only as long as the loop below writes the records in the same order and without
        // gaps.
        offset += record.bytes.size();
    }
    for (const BundleRecord& record : records)
        out.bytes(record.bytes);
    std::string bytes = out.data();
    // The table is already written, so after a cut it still describes the full file. The min()
    // keeps the unsigned size from wrapping; a cut longer than the file leaves nothing.
    bytes.resize(bytes.size() - std::min(cut, bytes.size()));
    return bytes;
}

// The mesh is always written, even when empty; the other records appear only if the model has
// them.
inline std::vector<BundleRecord> recordsOf(const TestModel& model)
{
    std::vector<BundleRecord> records{{"mesh", kRecordMesh, meshRecord(model)}};
    if (model.hasSkin)
        records.push_back({"skin", kRecordSkin, skinRecord(model)});
    if (!model.texture.empty())
        records.push_back({"material", kRecordMaterial, materialRecord(model.texture)});
    if (model.hasAnimation)
        records.push_back({"animation", kRecordAnimations, animationRecord(model)});
    return records;
}

inline std::string c3b(const TestModel& model)
{
    return assembleC3b(recordsOf(model));
}

// Nine significant digits are enough to read the same float back, so both bundle forms carry equal
// values. The values must be finite, as JSON has no form for the others. A count of zero gives
// "[]".
inline std::string jsonNumbers(const float* values, size_t count)
{
    std::string text = "[";
    for (size_t i = 0; i < count; ++i)
    {
        char number[32];
        std::snprintf(number, sizeof(number), "%.9g", double(values[i]));
        if (i != 0)
            text += ',';
        text += number;
    }
    return text + "]";
}

// A usage past the table gets a name of its own, which lets a test write an attribute that is not
// in the list.
inline const char* jsonAttribName(uint32_t usage)
{
    static const char* const kNames[] = {"VERTEX_ATTRIB_POSITION", "VERTEX_ATTRIB_COLOR",
                                         "VERTEX_ATTRIB_TEX_COORD", "VERTEX_ATTRIB_NORMAL",
                                         "VERTEX_ATTRIB_BLEND_WEIGHT", "VERTEX_ATTRIB_BLEND_INDEX"};
    return usage < 6 ? kNames[usage] : "VERTEX_ATTRIB_UNKNOWN";
}

// Finds the children by searching all links for this name and calls itself for each. The links
// must form a tree, because a loop would never end. For skinnedQuad() the result is "hip" holding
// "elbow" holding "arm". Names go in unescaped, so they must not contain quotes or backslashes.
inline std::string jsonHierarchyNode(const TestModel& model, const std::string& name, const Mat4& transform)
{
    std::string text = "{\"id\":\"" + name + "\",\"tansform\":" + jsonNumbers(transform.m, 16);
    std::string children;
    for (const ModelLink& link : model.links)
    {
        if (link.parent == name)
            children += (children.empty() ? "" : ",") + jsonHierarchyNode(model, link.bone, link.transform);
    }
    if (!children.empty())
        text += ",\"children\":[" + children + "]";
    return text + "}";
}

inline std::string c3t(const TestModel& model)
{
    std::string attribs;
    for (const ModelAttrib& attrib : model.attribs)
    {
        // The std::string is needed because the separator before it is a plain char pointer, and
        // two of those cannot be added.
        attribs += (attribs.empty() ? "" : ",") + std::string("{\"size\":") + std::to_string(attrib.size) +
                   ",\"type\":\"GL_FLOAT\",\"attribute\":\"" + jsonAttribName(attrib.usage) + "\"}";
    }
    // jsonNumbers() takes floats. A float holds each 16-bit integer exactly, and the format prints
    // 65535 without a point or an exponent.
    std::vector<float> indices(model.indices.begin(), model.indices.end());
    std::string text = "{\"version\":\"0.2\",\"mesh\":[{\"attributes\":[" + attribs + "],\"body\":[{\"vertexsize\":" +
                       std::to_string(model.vertices.size()) +
                       ",\"vertices\":" + jsonNumbers(model.vertices.data(), model.vertices.size()) +
                       ",\"indexnum\":" + std::to_string(model.indices.size()) +
                       ",\"indices\":" + jsonNumbers(indices.data(), indices.size()) + "}]}]";
    if (model.hasSkin)
    {
        std::string bones;
        for (const ModelSkinBone& bone : model.skinBones)
        {
            bones += (bones.empty() ? "" : ",") + std::string("{\"node\":\"") + bone.name +
                     "\",\"bindshape\":" + jsonNumbers(bone.inverseBindPose.m, 16) + "}";
        }
        // The skin array has two elements: the object with the bone list, then the root node with
        // the hierarchy nested in it.
        text += ",\"skin\":[{\"bones\":[" + bones + "]}," +
                jsonHierarchyNode(model, model.rootName, model.rootTransform) + "]";
    }
    if (!model.texture.empty())
        text += ",\"material\":[{\"base\":[{\"filename\":\"" + model.texture + "\"}]}]";
    if (model.hasAnimation)
    {
        std::string bones;
        for (const ModelBoneAnimation& animation : model.boneAnimations)
        {
            std::string keys;
            for (const ModelKeyFrame& key : animation.keys)
            {
                char time[32];
                std::snprintf(time, sizeof(time), "%.9g", double(key.time));
                keys += (keys.empty() ? "" : ",") + std::string("{\"keytime\":") + time +
                        ",\"rotation\":" + jsonNumbers(key.rotation, 4) + ",\"scale\":" + jsonNumbers(key.scale, 3) +
                        ",\"translation\":" + jsonNumbers(key.translation, 3) + "}";
            }
            bones += (bones.empty() ? "" : ",") + std::string("{\"boneId\":\"") + animation.bone +
                     "\",\"keyframes\":[" + keys + "]}";
        }
        char length[32];
        std::snprintf(length, sizeof(length), "%.9g", double(model.length));
        text += ",\"animation\":[{\"id\":\"take\",\"length\":" + std::string(length) + ",\"bones\":[" + bones + "]}]";
    }
    return text + "}";
}

// The offsets end up in m[12], m[13] and m[14].
inline Mat4 translation(float x, float y, float z)
{
    Mat4 matrix;
    Mat4::createTranslation(x, y, z, &matrix);
    return matrix;
}

// A skinned quad: two skin bones "hip" (root) and "arm" (child of "hip", through a node bone
// "elbow"), position + texture coordinate + blend weight + blend index, a texture and an
// animation that moves "arm".
inline TestModel skinnedQuad(const std::string& texture = "skin.png")
{
    TestModel model;
    // 3 + 2 + 4 + 4 = 13 floats per vertex; the list inserted for each corner below must keep this
    // order and length.
    model.attribs = {{0, 3}, {2, 2}, {4, 4}, {5, 4}};
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    const float uvs[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i)
    {
        // The two lower corners follow skin bone 0, "hip", and the two upper ones skin bone 1,
        // "arm", each with the full weight of 1.
        const float bone = i < 2 ? 0.0f : 1.0f;
        model.vertices.insert(model.vertices.end(), {corners[i][0], corners[i][1], 0.0f, uvs[i][0], uvs[i][1], 1.0f,
                                                     0.0f, 0.0f, 0.0f, bone, 0.0f, 0.0f, 0.0f});
    }
    // Two triangles that share the diagonal from corner 0 to corner 2.
    model.indices = {0, 1, 2, 0, 2, 3};
    model.hasSkin = true;
    model.skinBones = {{"hip", Mat4()}, {"arm", Mat4()}};
    model.rootName = "hip";
    // "elbow" is missing from skinBones, which is what makes it a node bone.
    model.links = {{"elbow", "hip", Mat4()}, {"arm", "elbow", Mat4()}};
    model.texture = texture;
    model.hasAnimation = true;
    model.length = 2.0f;
    // Rotation and scale stay neutral in both keys, so only x changes, from 0 to 4.
    model.boneAnimations = {{"arm",
                             {{0.0f, {0, 0, 0, 1}, {1, 1, 1}, {0, 0, 0}},
                              {1.0f, {0, 0, 0, 1}, {1, 1, 1}, {4, 0, 0}}}}};
    return model;
}

} // namespace tesmo::test
