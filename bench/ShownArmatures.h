#pragma once

#include "editor-support/studio/armature/Armature.h"
#include "editor-support/studio/armature/ArmatureData.h"
#include "editor-support/studio/armature/ArmatureDataManager.h"
#include "editor-support/studio/armature/Bone.h"
#include "editor-support/studio/armature/BoneData.h"
#include "editor-support/studio/armature/DecorativeDisplay.h"
#include "editor-support/studio/armature/DisplayData.h"
#include "editor-support/studio/armature/DisplayManager.h"

#include <malloc.h>

#include <cstddef>
#include <string>
#include <vector>

namespace tesmo::bench
{

// Bytes the C heap holds now (nodes come from their own pool and are not among them).
inline size_t heapBytesHeld()
{
    return mallinfo2().uordblks;
}

// Registers levels of armatures named prefix0, prefix1, … of n bones each, every bone of a level
// showing the next level's armature; the last level shows nothing.
inline void registerShownOnEveryBone(const std::string& prefix, int levels, int n)
{
    for (int level = 0; level < levels; ++level)
    {
        auto* data = studio::ArmatureData::create();
        data->name = prefix + std::to_string(level);
        for (int i = 0; i < n; ++i)
        {
            auto* bone = studio::BoneData::create();
            bone->name = "b" + std::to_string(i);
            if (level + 1 < levels)
            {
                auto* shown = studio::DisplayData::create();
                shown->displayType = studio::CS_DISPLAY_ARMATURE;
                shown->displayName = prefix + std::to_string(level + 1);
                bone->addDisplayData(shown);
            }
            data->addBoneData(bone);
        }
        studio::ArmatureDataManager::getInstance()->addArmatureData(data->name, data);
    }
}

// Visits the armature and those shown on its bones, and on theirs, without recursion.
template<class Visit>
void forEachArmatureShown(studio::Armature* armature, Visit&& visit)
{
    std::vector<studio::Armature*> pending{armature};
    while (!pending.empty())
    {
        studio::Armature* next = pending.back();
        pending.pop_back();
        visit(next);
        for (const auto& entry : next->getBoneDic())
        {
            for (studio::DecorativeDisplay* display : entry.second->getDisplayManager()->getDecorativeDisplayList())
            {
                if (auto* shown = dynamic_cast<studio::Armature*>(display->getDisplay()))
                    pending.push_back(shown);
            }
        }
    }
}

} // namespace tesmo::bench
