#pragma once

#include "editor-support/studio/armature/DataInfo.h"

#include <cstddef>
#include <string>

namespace studio
{

// Decodes the armature export's binary form (".csb") into the data objects and hands them to the load.
class ArmatureBinaryReader
{
public:
    static void read(const unsigned char* bytes, size_t length, DataInfo& dataInfo);
};

} // namespace studio
