// Feeds arbitrary bytes to the armature reader of ".csb" exports, then walks the registry.
#include "ArmatureFuzzSupport.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact copy, so that a read past the end is caught.
    const std::vector<unsigned char> bytes(data, data + size);
    tesmo::fuzz::readArmatureExport("fuzz.csb", [&bytes](studio::DataInfo& dataInfo) {
        studio::DataReaderHelper::addDataFromBinaryCache(bytes.data(), bytes.size(), &dataInfo);
    });
    return 0;
}
