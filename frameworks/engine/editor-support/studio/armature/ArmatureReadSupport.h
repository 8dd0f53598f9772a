#pragma once

#include "editor-support/studio/armature/DataInfo.h"
#include "editor-support/studio/armature/MovementBoneData.h"
#include "editor-support/studio/armature/ParticleDisplayData.h"

#include <string>
#include <unordered_map>

namespace studio
{

// What the three armature readers share.
namespace armature_read
{

// Hands a decoded object over with the reader's reference: on the calling thread it is registered
// at once under the load's file path; on the loader thread it waits in the data info for the main
// thread.
void registerObject(DataInfo& dataInfo, DecodedArmatureObject::Kind kind, const std::string& name,
                    tesmo::Ref* object);

// The parent name of every bone of the armature: one decoded earlier in this load, else the
// registered one. False when neither exists.
bool boneParents(const DataInfo& dataInfo, const std::string& armatureName,
                 std::unordered_map<std::string, std::string>& parents);

// Walks the frames backwards moving an earlier frame's skew by a whole turn towards the next
// where they lie more than half a turn apart, so that tweens take the short way round.
void correctRotationRange(MovementBoneData& track);

// Appends a copy of the last frame at the track's duration.
void closeTrack(MovementBoneData& track);

// The text without its last "." and what follows.
std::string withoutExtension(const std::string& text);

// Whether the load's sheets named under "config_file_path" load with it.
bool autoLoadsSheets(const DataInfo& dataInfo);

// One sheet named under "config_file_path": queued on the loader thread, loaded at once on the
// calling thread (base path + name + ".plist"/".png").
void addListedSheet(DataInfo& dataInfo, const std::string& nameWithoutExtension);

// The base path of a particle display's file: the request's on the loader thread, else the load's.
const std::string& displayBasePath(const DataInfo& dataInfo);
// Names a particle display's file as the export spells it and, in displayName, beside the export.
void nameParticleFile(ParticleDisplayData& display, const DataInfo& dataInfo, const std::string& written);

// Frame sums of outside files, clamped to the int range.
int clampedFrameSum(long long sum);

// Sets field to a number from a file when it is one a transform can take: finite and inside the
// float range. Anything else leaves the field's default, as if the number were missing.
bool readFiniteFloat(double value, float& field);
// The same for the number's text.
bool readFiniteFloatText(const char* text, float& field);
// A position times its read scale; 0, the missing position, when the product is no finite float.
float scaledPosition(float position, float scale);

} // namespace armature_read

} // namespace studio
