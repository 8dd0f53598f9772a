#pragma once

namespace tesmo
{

// The smallest power of two not below x, for x from 1 to 2^30; 0 for anything else (0, negative
// numbers, and numbers whose power of two would not fit).
int ccNextPOT(int x);

} // namespace tesmo
