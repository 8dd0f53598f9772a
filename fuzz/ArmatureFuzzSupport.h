#pragma once

// What the armature reader targets share: a load of arbitrary bytes on the calling thread, then a
// walk over everything the registry took, which must hold together (every list and map entry
// set, every frame's easing parameters as many as it says).

#include "FuzzRequire.h"
#include "editor-support/studio/armature/ArmatureDataManager.h"
#include "editor-support/studio/armature/DataReaderHelper.h"

namespace tesmo::fuzz
{

inline void walkArmatureRegistry()
{
    studio::ArmatureDataManager* manager = studio::ArmatureDataManager::getInstance();
    for (const auto& [name, armature] : manager->getArmatureDatas())
    {
        require(armature != nullptr);
        for (const auto& [boneName, bone] : armature->boneDataDic)
        {
            require(bone != nullptr && bone->name == boneName);
            for (size_t i = 0; i < bone->displayDataList.size(); ++i)
                require(bone->getDisplayData(static_cast<int>(i)) != nullptr);
        }
    }
    for (const auto& [name, animation] : manager->getAnimationDatas())
    {
        for (const std::string& movementName : animation->movementNames)
        {
            studio::MovementData* movement = animation->getMovement(movementName);
            require(movement != nullptr);
            for (const auto& [trackName, track] : movement->movBoneDataDic)
            {
                require(track != nullptr && track->name == trackName);
                for (studio::FrameData* frame : track->frameList)
                {
                    require(frame != nullptr && frame->easingParamNumber >= 0);
                    require((frame->easingParamNumber == 0) == (frame->easingParams == nullptr));
                    float sum = 0.0f;
                    for (int p = 0; p < frame->easingParamNumber; ++p)
                        sum += frame->easingParams[p];
                    static_cast<void>(sum);
                }
            }
        }
    }
    for (const auto& [name, texture] : manager->getTextureDatas())
        for (studio::ContourData* contour : texture->contourDataList)
            require(contour != nullptr);
}

// Reads the input with the given reader into a fresh registry, walks it and lets it go.
template<class Read>
void readArmatureExport(const char* fileName, Read&& read)
{
    studio::DataInfo dataInfo;
    dataInfo.filename = fileName;
    dataInfo.baseFilePath = "exports/";
    read(dataInfo);
    walkArmatureRegistry();
    studio::ArmatureDataManager::destroyInstance();
}

} // namespace tesmo::fuzz
