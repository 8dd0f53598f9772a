#include "renderer/SystemFontText.h"

namespace tesmo
{

Data renderSystemFontText(const char* /*text*/, const FontDefinition& /*definition*/, uint8_t /*align*/,
                          int* /*width*/, int* /*height*/, bool* /*hasPremultipliedAlpha*/)
{
    return Data();
}

} // namespace tesmo
