#pragma once

#include "editor-support/studio/armature/DataInfo.h"

#include <cstddef>
#include <string>

namespace studio
{

// Decodes the armature export's :string\& text:JSON form (".json", ".ExportJson") into the data objects and hands them to the load.
class ArmatureJsonReader
{
public:
    static void read(const std::string& text, DataInfo& dataInfo);
};

} // namespace studio
