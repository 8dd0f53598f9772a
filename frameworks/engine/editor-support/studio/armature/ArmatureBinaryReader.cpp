/*
 * Turns a Studio binary document into armature, animation and texture objects and registers them
 * with the load described by DataInfo. After the bytes are opened and the root is found to be an
 * object, the decoder walks the root's children in file order and picks a decode routine by key.
 * That order matters: the content scale and the studio version are kept in DataInfo as they are
 * met and shape whatever is decoded later. Nested objects are built bottom-up, added to their
 * parent and then released by the decoder, while top-level ones go to registerObject without a
 * release here.
 */
#include "editor-support/studio/armature/ArmatureBinaryReader.h"

#include "editor-support/studio/CsbLoader.h"
#include "editor-support/studio/ValueTexts.h"
#include "editor-support/studio/armature/AnimationData.h"
#include "editor-support/studio/armature/ArmatureData.h"
#include "editor-support/studio/armature/ArmatureDisplayData.h"
#include "editor-support/studio/armature/ArmatureReadSupport.h"
#include "editor-support/studio/armature/ArmatureVersions.h"
#include "editor-support/studio/armature/DataReaderHelper.h"
#include "editor-support/studio/armature/ParticleDisplayData.h"
#include "editor-support/studio/armature/SpriteDisplayData.h"
#include "editor-support/studio/armature/TextureData.h"

#include <cstring>
#include <memory>

namespace studio
{

namespace
{

// Holds references to the loader and the DataInfo and owns neither, so both must outlive it; read
// makes one as a temporary for a single document.
class BinaryDecoder
{
public:
    BinaryDecoder(const CsbLoader& loader, DataInfo& dataInfo) : _loader(loader), _dataInfo(dataInfo) {}

    void readDocument(const stExpCsbNode& root);

private:
    // Children are read only below the node's own count.
    int childCount(const stExpCsbNode& node) const { return node.GetChildNum(); }
    // Does no bounds check of its own, so the caller must have shown that index is below
    // childCount; childAt is the variant for positions that may be absent.
    const stExpCsbNode& child(const stExpCsbNode& node, int index) const
    {
        return node.GetChildArray(&_loader)[index];
    }
    // Checks the upper bound alone: callers pass constant, non-negative positions.
    const stExpCsbNode* childAt(const stExpCsbNode& node, int index) const
    {
        return index < childCount(node) ? &child(node, index) : nullptr;
    }
    const char* name(const stExpCsbNode& node) const { return node.GetName(&_loader); }
    bool named(const stExpCsbNode& node, const char* key) const { return std::strcmp(name(node), key) == 0; }
    // Null when the node has no value text.
    const char* value(const stExpCsbNode& node) const
    {
        // An empty text and a missing one look the same to callers, which lets them keep a default
        // with a single null test.
        const char* text = node.GetValue(&_loader);
        return text[0] != '\0' ? text : nullptr;
    }
    // A number that is not finite, or lies beyond the float range, counts as missing.
    void readFloat(const stExpCsbNode& node, float& field) const
    {
        armature_read::readFiniteFloatText(value(node), field);
    }
    void readInt(const stExpCsbNode& node, int& field) const
    {
        // Without a value the field is left as it was, so whatever the caller stored beforehand
        // serves as the default.
        if (const char* text = value(node))
            field = intFromText(text);
    }
    // True unless a value is present and is not exactly "1".
    bool booleanOf(const stExpCsbNode& node) const
    {
        // A key that is present but has no value gives true, "1" gives true, and "0", "true" or
        // "01" give false.
        const char* text = value(node);
        return text == nullptr || std::strcmp(text, "1") == 0;
    }
    // This is the version of the armature decoded last. Animations that follow several armatures
    // in the file are therefore read by the rules of the last one's version.
    float version() const { return _dataInfo.studioVersion; }

    bool readColour(const stExpCsbNode& node, BaseData& data) const;
    void decodeNode(const stExpCsbNode& node, BaseData& data) const;
    ArmatureData* decodeArmature(const stExpCsbNode& node);
    BoneData* decodeBone(const stExpCsbNode& node) const;
    DisplayData* decodeDisplay(const stExpCsbNode& node) const;
    TextureData* decodeTexture(const stExpCsbNode& node) const;
    ContourData* decodeContour(const stExpCsbNode& node) const;
    AnimationData* decodeAnimation(const stExpCsbNode& node) const;
    MovementData* decodeMovement(const stExpCsbNode& node) const;
    MovementBoneData* decodeMovementBone(const stExpCsbNode& node) const;
    FrameData* decodeFrame(const stExpCsbNode& node) const;
    void loadListedSheets(const stExpCsbNode& root);

    const CsbLoader& _loader;
    DataInfo& _dataInfo;
};

void BinaryDecoder::readDocument(const stExpCsbNode& root)
{
    // Reset first, so a document without "content_scale" works with 1 and not with a factor left
    // in DataInfo. A "content_scale" met later affects just the members that come after it.
    _dataInfo.contentScale = 1.0f;
    for (int i = 0; i < childCount(root); ++i)
    {
        const stExpCsbNode& member = child(root, i);
        if (named(member, "content_scale"))
        {
            readFloat(member, _dataInfo.contentScale);
        }
        else if (named(member, "armature_data"))
        {
            for (int a = 0; a < childCount(member); ++a)
            {
                ArmatureData* armature = decodeArmature(child(member, a));
                // The reference from new goes along with the object; unlike bones or frames, it is
                // not released after the call. The name must be decoded by now, because it is the
                // key.
                armature_read::registerObject(_dataInfo, DecodedArmatureObject::Armature, armature->name, armature);
            }
        }
        else if (named(member, "animation_data"))
        {
            for (int a = 0; a < childCount(member); ++a)
            {
                AnimationData* animation = decodeAnimation(child(member, a));
                armature_read::registerObject(_dataInfo, DecodedArmatureObject::Animation, animation->name,
                                              animation);
            }
        }
        else if (named(member, "texture_data"))
        {
            for (int t = 0; t < childCount(member); ++t)
            {
                TextureData* texture = decodeTexture(child(member, t));
                armature_read::registerObject(_dataInfo, DecodedArmatureObject::Texture, texture->name, texture);
            }
        }
    }
    // Sheets are listed in a second pass over the root, so it makes no difference where
    // "config_file_path" stands among the members.
    if (armature_read::autoLoadsSheets(_dataInfo) && childCount(root) > 0)
        loadListedSheets(root);
}

void BinaryDecoder::loadListedSheets(const stExpCsbNode& root)
{
    for (int i = 0; i < childCount(root); ++i)
    {
        const stExpCsbNode& member = child(root, i);
        if (!named(member, "config_file_path"))
            continue;
        // The return below leaves both loops. With the values "a.plist", none, "b.plist" just the
        // first sheet is added, and a second "config_file_path" member would not be visited
        // either.
        for (int s = 0; s < childCount(member); ++s)
        {
            const char* path = value(child(member, s));
            // An element without a value ends the list of every later sheet.
            if (path == nullptr)
                return;
            armature_read::addListedSheet(_dataInfo, armature_read::withoutExtension(path));
        }
    }
}

// Reads the components by position in the order a, r, g, b, whatever the children are called: 255,
// 128, 64, 0 becomes a=255, r=128, g=64, b=0. Anything but an object with exactly four children
// leaves the data untouched and returns false, and a component without a value keeps its old
// number.
bool BinaryDecoder::readColour(const stExpCsbNode& node, BaseData& data) const
{
    if (node.GetType(&_loader) != kCsbObject || childCount(node) != 4)
        return false;
    readInt(child(node, 0), data.a);
    readInt(child(node, 1), data.r);
    readInt(child(node, 2), data.g);
    readInt(child(node, 3), data.b);
    return true;
}

// Fills the part that bones and frames share: position, order, skew, scale and colour. Keys it
// does not know are passed over, because decodeBone and decodeFrame go through the same children
// again for their own.
void BinaryDecoder::decodeNode(const stExpCsbNode& node, BaseData& data) const
{
    // The version decides where the colour is looked for: under the key "color" from this version
    // on, in the first child before it. decodeArmature must have stored the version by then.
    const bool colourMember = version() >= kArmatureVersionColorMember;
    for (int i = 0; i < childCount(node); ++i)
    {
        const stExpCsbNode& member = child(node, i);
        if (named(member, "x"))
        {
            readFloat(member, data.x);
            // Scaling sits inside the branch, so a node without "x" keeps its default position
            // unscaled. The same holds for "y" below.
            data.x = armature_read::scaledPosition(data.x, _dataInfo.contentScale);
        }
        else if (named(member, "y"))
        {
            readFloat(member, data.y);
            data.y = armature_read::scaledPosition(data.y, _dataInfo.contentScale);
        }
        else if (named(member, "z"))
            readInt(member, data.zOrder);
        else if (named(member, "kX"))
            readFloat(member, data.skewX);
        else if (named(member, "kY"))
            readFloat(member, data.skewY);
        else if (named(member, "cX"))
            readFloat(member, data.scaleX);
        else if (named(member, "cY"))
            readFloat(member, data.scaleY);
        else if (colourMember && named(member, "color"))
        {
            readColour(member, data);
            data.isUseColorInfo = true;
        }
    }
    // Older files keep the colour in the node's first child, whatever its name.
    if (!colourMember && childCount(node) > 0 && childCount(child(node, 0)) > 0)
    {
        // The test for grandchildren tells a colour from an ordinary first member: a plain text
        // member such as "name" has no children and is skipped.
        readColour(child(node, 0), data);
        data.isUseColorInfo = true;
    }
}

// Relies on fixed positions: child 1 is the version, child 2 the name and child 3 the bone list. A
// position that is absent leaves the field at its default, and a missing bone list gives an
// armature without bones.
ArmatureData* BinaryDecoder::decodeArmature(const stExpCsbNode& node)
{
    auto* armature = new ArmatureData();
    // Read by position: the first child holds nothing read here.
    if (const stExpCsbNode* versionNode = childAt(node, 1))
        readFloat(*versionNode, armature->dataVersion);
    // Must be stored before the bones are decoded, because decodeNode asks version() where to find
    // their colour. If the version child is absent, the default of ArmatureData, 0.1, is what
    // counts.
    _dataInfo.studioVersion = armature->dataVersion;
    if (const stExpCsbNode* nameNode = childAt(node, 2))
    {
        if (const char* text = value(*nameNode))
            armature->name = text;
    }
    if (const stExpCsbNode* bones = childAt(node, 3))
    {
        for (int i = 0; i < childCount(*bones); ++i)
        {
            BoneData* bone = decodeBone(child(*bones, i));
            // The bone is stored under its name, so it has to be fully decoded first. Two bones of
            // the same name in one list leave the later one in the armature.
            armature->addBoneData(bone);
            // Gives up the reference from new; from here on the armature's map keeps the bone
            // alive.
            bone->release();
        }
    }
    return armature;
}

BoneData* BinaryDecoder::decodeBone(const stExpCsbNode& node) const
{
    auto* bone = new BoneData();
    // Takes the shared transform and colour first; the loop below then picks out the name, the
    // parent and the displays from the same children.
    decodeNode(node, *bone);
    for (int i = 0; i < childCount(node); ++i)
    {
        const stExpCsbNode& member = child(node, i);
        const char* text = value(member);
        if (named(member, "name") && text != nullptr)
            bone->name = text;
        else if (named(member, "parent") && text != nullptr)
            bone->parentName = text;
        else if (named(member, "display_data"))
        {
            for (int d = 0; d < childCount(member); ++d)
            {
                // Entries that cannot be read as a display are dropped and leave no gap, so the
                // bone can end up with fewer displays than the file lists.
                if (DisplayData* display = decodeDisplay(child(member, d)))
                {
                    bone->addDisplayData(display);
                    display->release();
                }
            }
        }
    }
    return bone;
}

// Expects the display's name or file in child 0, "displayType" in child 1 and, for sprites, the
// skins in child 2. Returns null when child 1 is missing or has another key, and the caller then
// skips the entry. Otherwise the caller owns the returned reference.
DisplayData* BinaryDecoder::decodeDisplay(const stExpCsbNode& node) const
{
    const stExpCsbNode* typeNode = childAt(node, 1);
    if (typeNode == nullptr || !named(*typeNode, "displayType"))
        return nullptr;
    // Preset so that a "displayType" without a value is read as a sprite.
    int displayType = CS_DISPLAY_SPRITE;
    readInt(*typeNode, displayType);

    DisplayData* display = nullptr;
    switch (displayType)
    {
    case CS_DISPLAY_SPRITE: {
        auto* sprite = new SpriteDisplayData();
        // Child 0 needs no check here, since finding child 1 above proves that there are at least
        // two children.
        if (const char* text = value(child(node, 0)))
            sprite->displayName = text;
        const stExpCsbNode* skins = childAt(node, 2);
        if (skins != nullptr && skins->GetType(&_loader) == kCsbArray && childCount(*skins) > 0)
        {
            // Just the first skin of the array is used; further ones are ignored.
            const stExpCsbNode& skin = child(*skins, 0);
            BaseData& skinData = sprite->skinData;
            const float readScale = DataReaderHelper::getPositionReadScale();
            for (int i = 0; i < childCount(skin); ++i)
            {
                const stExpCsbNode& member = child(skin, i);
                if (named(member, "x"))
                {
                    readFloat(member, skinData.x);
                    // The first of two scalings: the reader's position scale is applied here and
                    // the document's content scale after the switch over the keys, once per axis.
                    skinData.x = armature_read::scaledPosition(skinData.x, readScale);
                }
                else if (named(member, "y"))
                {
                    readFloat(member, skinData.y);
                    skinData.y = armature_read::scaledPosition(skinData.y, readScale);
                }
                else if (named(member, "cX"))
                    readFloat(member, skinData.scaleX);
                else if (named(member, "cY"))
                    readFloat(member, skinData.scaleY);
                else if (named(member, "kX"))
                    readFloat(member, skinData.skewX);
                else if (named(member, "kY"))
                    readFloat(member, skinData.skewY);
            }
        }
        // Runs outside the skin test, so it also applies to the default position of a sprite that
        // has no skin.
        sprite->skinData.x = armature_read::scaledPosition(sprite->skinData.x, _dataInfo.contentScale);
        sprite->skinData.y = armature_read::scaledPosition(sprite->skinData.y, _dataInfo.contentScale);
        display = sprite;
        break;
    }
    case CS_DISPLAY_ARMATURE:
        display = new ArmatureDisplayData();
        if (const char* text = value(node))
            display->displayName = text;
        break;
    case CS_DISPLAY_PARTICLE:
    {
        auto* particle = new ParticleDisplayData();
        // Particles are searched by key and not by position; if "plist" occurs more than once,
        // each one with a value is passed on in turn.
        for (int i = 0; i < childCount(node); ++i)
        {
            const char* text = value(child(node, i));
            if (named(child(node, i), "plist") && text != nullptr)
                armature_read::nameParticleFile(*particle, _dataInfo, text);
        }
        display = particle;
        break;
    }
    default:
        // An unknown number still yields a display object, with neither name nor skin read, so the
        // bone's later displays keep their places.
        display = new SpriteDisplayData();
        break;
    }
    // Stores the number from the file as it is, also when the default branch made the object.
    display->displayType = displayType;
    return display;
}

// Sizes and pivots are taken as the file has them, with no content scale. Contours are nested one
// level deeper and are appended one by one.
TextureData* BinaryDecoder::decodeTexture(const stExpCsbNode& node) const
{
    auto* texture = new TextureData();
    for (int i = 0; i < childCount(node); ++i)
    {
        const stExpCsbNode& member = child(node, i);
        if (named(member, "name"))
        {
            if (const char* text = value(member))
                texture->name = text;
        }
        else if (named(member, "width"))
            readFloat(member, texture->width);
        else if (named(member, "height"))
            readFloat(member, texture->height);
        else if (named(member, "pX"))
            readFloat(member, texture->pivotX);
        else if (named(member, "pY"))
            readFloat(member, texture->pivotY);
        else if (named(member, "contour_data"))
        {
            for (int c = 0; c < childCount(member); ++c)
            {
                ContourData* contour = decodeContour(child(member, c));
                texture->addContourData(contour);
                contour->release();
            }
        }
    }
    return texture;
}

ContourData* BinaryDecoder::decodeContour(const stExpCsbNode& node) const
{
    auto* contour = new ContourData();
    for (int i = 0; i < childCount(node); ++i)
    {
        const stExpCsbNode& member = child(node, i);
        if (!named(member, "vertex"))
            continue;
        // Vertices are added from last to first, so v0, v1, v2 in the file become v2, v1, v0 in
        // the contour. Code that compares points with the export has to allow for the reversal.
        for (int v = childCount(member) - 1; v >= 0; --v)
        {
            const stExpCsbNode& vertex = child(member, v);
            tesmo::Vec2 point;
            // Coordinates go by position, x then y; an absent one leaves the point's own initial
            // value.
            if (const stExpCsbNode* x = childAt(vertex, 0))
                readFloat(*x, point.x);
            if (const stExpCsbNode* y = childAt(vertex, 1))
                readFloat(*y, point.y);
            contour->addVertex(point);
        }
        // Just the first "vertex" member counts; a second one would otherwise append its points to
        // the same contour.
        break;
    }
    return contour;
}

AnimationData* BinaryDecoder::decodeAnimation(const stExpCsbNode& node) const
{
    auto* animation = new AnimationData();
    for (int i = 0; i < childCount(node); ++i)
    {
        const stExpCsbNode& member = child(node, i);
        if (named(member, "name"))
        {
            if (const char* text = value(member))
                animation->name = text;
        }
        else if (named(member, "mov_data"))
        {
            for (int m = 0; m < childCount(member); ++m)
            {
                // The movement comes back complete, with its name and bone tracks, before the
                // animation receives it; the release after that leaves the animation as its
                // holder.
                MovementData* movement = decodeMovement(child(member, m));
                animation->addMovement(movement);
                movement->release();
            }
        }
    }
    return animation;
}

MovementData* BinaryDecoder::decodeMovement(const stExpCsbNode& node) const
{
    auto* movement = new MovementData();
    // Set before the loop so that a movement without "sc" runs at scale 1. A missing "lp" likewise
    // keeps the default of MovementData, whereas an "lp" without a value sets loop to true.
    movement->scale = 1.0f;
    for (int i = 0; i < childCount(node); ++i)
    {
        const stExpCsbNode& member = child(node, i);
        if (named(member, "name"))
        {
            if (const char* text = value(member))
                movement->name = text;
        }
        else if (named(member, "lp"))
            movement->loop = booleanOf(member);
        else if (named(member, "drTW"))
            readInt(member, movement->durationTween);
        else if (named(member, "to"))
            readInt(member, movement->durationTo);
        else if (named(member, "dr"))
            readInt(member, movement->duration);
        else if (named(member, "sc"))
            readFloat(member, movement->scale);
        else if (named(member, "twE"))
            readInt(member, movement->tweenEasing);
        else if (named(member, "mov_bone_data"))
        {
            for (int b = 0; b < childCount(member); ++b)
            {
                MovementBoneData* track = decodeMovementBone(child(member, b));
                movement->addMovementBoneData(track);
                track->release();
            }
        }
    }
    return movement;
}

// Builds one bone's track. Older files give each frame a length and no index, so the indices are
// summed up here; newer files carry the index in the frame itself.
MovementBoneData* BinaryDecoder::decodeMovementBone(const stExpCsbNode& node) const
{
    auto* track = new MovementBoneData();
    const bool accumulates = version() < kArmatureVersionFrameIndices;
    // Wider than int, so that adding up many large durations does not overflow before
    // clampedFrameSum brings the sum back into range.
    long long total = 0;
    for (int i = 0; i < childCount(node); ++i)
    {
        const stExpCsbNode& member = child(node, i);
        if (named(member, "name"))
        {
            if (const char* text = value(member))
                track->name = text;
        }
        else if (named(member, "dl"))
            readFloat(member, track->delay);
        else if (named(member, "frame_data"))
        {
            for (int f = 0; f < childCount(member); ++f)
            {
                FrameData* frame = decodeFrame(child(member, f));
                track->addFrameData(frame);
                if (accumulates)
                {
                    // A frame starts where the earlier ones end, so the index is taken before its
                    // own duration is added. Durations 5, 3, 2 give the indices 0, 5, 8 and a
                    // track duration of 10.
                    frame->frameID = armature_read::clampedFrameSum(total);
                    total += frame->duration;
                    track->duration = static_cast<float>(armature_read::clampedFrameSum(total));
                }
                // Comes last because the frame is still written to after it was added to the
                // track.
                frame->release();
            }
        }
    }
    // Both corrections take the whole track, so they wait until the last frame is in. The two
    // version limits are tested separately: a file may need one correction and not the other.
    if (version() < kArmatureVersionRotationRange)
        armature_read::correctRotationRange(*track);
    if (accumulates)
        armature_read::closeTrack(*track);
    return track;
}

FrameData* BinaryDecoder::decodeFrame(const stExpCsbNode& node) const
{
    auto* frame = new FrameData();
    decodeNode(node, *frame);
    // Must be the same test as in decodeMovementBone. It makes "dr" count just in older files and
    // "fi" just in newer ones; the other key is ignored, so a stray one cannot disturb the frame's
    // timing.
    const bool accumulates = version() < kArmatureVersionFrameIndices;
    for (int i = 0; i < childCount(node); ++i)
    {
        const stExpCsbNode& member = child(node, i);
        if (named(member, "twE"))
            readInt(member, frame->tweenEasing);
        else if (named(member, "dI"))
            readInt(member, frame->displayIndex);
        else if (named(member, "bd_src"))
        {
            // readInt needs an int, while the blend factor is unsigned. Starting from the present
            // factor means that a key without a value puts back what was there.
            int source = static_cast<int>(frame->blendFunc.src);
            readInt(member, source);
            frame->blendFunc.src = static_cast<uint32_t>(source);
        }
        else if (named(member, "bd_dst"))
        {
            // Same round trip as for the source factor.
            int destination = static_cast<int>(frame->blendFunc.dst);
            readInt(member, destination);
            frame->blendFunc.dst = static_cast<uint32_t>(destination);
        }
        else if (named(member, "tweenFrame"))
            frame->isTween = booleanOf(member);
        else if (named(member, "evt"))
        {
            if (const char* text = value(member))
                frame->strEvent = text;
        }
        else if (named(member, "dr") && accumulates)
            readInt(member, frame->duration);
        else if (named(member, "fi") && !accumulates)
            readInt(member, frame->frameID);
        else if (named(member, "twEP"))
        {
            const int count = childCount(member);
            // Dropped first so that array and count stay in step if the key occurs twice; an empty
            // list ends with a null array and the count 0.
            frame->easingParams.reset();
            frame->easingParamNumber = count;
            if (count > 0)
            {
                // make_unique sets the array's elements to 0, so no parameter starts out
                // undefined.
                frame->easingParams = std::make_unique<float[]>(static_cast<size_t>(count));
                for (int p = 0; p < count; ++p)
                    readFloat(child(member, p), frame->easingParams[p]);
            }
        }
    }
    return frame;
}

} // namespace

// Reports trouble through dataInfo.failure and returns without decoding, so nothing has been
// registered when either check fails.
void ArmatureBinaryReader::read(const unsigned char* bytes, size_t length, DataInfo& dataInfo)
{
    // Nodes find their names, values and children through this loader, so it has to stay alive
    // until the decoder is done.
    CsbLoader loader;
    if (const char* fault = loader.faultOpening(bytes, length))
    {
        // The failure text is a predicate without a subject, to be put after whatever names the
        // document.
        dataInfo.failure = std::string("is not a Studio binary document (") + fault + ")";
        return;
    }
    const stExpCsbNode* root = loader.GetRootNode();
    // The decoder looks its members up by key, which needs an object at the root; an array or a
    // bare value is turned away here.
    if (root == nullptr || root->GetType(&loader) != kCsbObject)
    {
        dataInfo.failure = "is a Studio binary document whose root is no object";
        return;
    }
    BinaryDecoder(loader, dataInfo).readDocument(*root);
}

} // namespace studio
