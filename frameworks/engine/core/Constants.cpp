#include "core/Constants.h"

namespace tesmo
{

const std::string STD_STRING_EMPTY;

} // namespace tesmo
