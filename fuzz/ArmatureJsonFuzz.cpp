// Feeds arbitrary text to the armature reader of ".ExportJson" exports, then walks the registry.
#include "ArmatureFuzzSupport.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    tesmo::fuzz::readArmatureExport("fuzz.ExportJson", [&text](studio::DataInfo& dataInfo) {
        studio::DataReaderHelper::addDataFromJsonCache(text, &dataInfo);
    });
    return 0;
}
