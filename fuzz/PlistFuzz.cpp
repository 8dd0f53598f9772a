// Feeds arbitrary bytes to the XML property-list reader. Whatever it accepts must write out and
// read back to the same document: the written text is a fixed point of reading and writing.
#include "FuzzRequire.h"
#include "platform/linux/PropertyList.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using tesmo::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    namespace plist = tesmo::PropertyList;
    const tesmo::Value read = plist::parse(reinterpret_cast<const char*>(data), size);
    if (read.isNull())
        return 0;
    // The writer takes a dictionary, so any top-level value goes in under one key.
    const std::string written = plist::serialize({{"top", read}});
    const tesmo::Value again = plist::parse(written.data(), written.size());
    require(again.getType() == tesmo::Value::Type::MAP);
    require(plist::serialize(again.asValueMap()) == written);
    return 0;
}
