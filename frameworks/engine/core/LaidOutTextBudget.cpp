/*
 * Counts bytes of text against a fixed limit; the first refusal is logged, and every later request
 * is refused silently.
 */
#include "core/LaidOutTextBudget.h"

#include "core/Log.h"

namespace tesmo
{

bool LaidOutTextBudget::take(size_t bytes)
{
    // _taken never passes kMaxBytes, so this subtraction cannot wrap, as _taken + bytes could.
    if (!_exceeded && bytes <= kMaxBytes - _taken)
    {
        _taken += bytes;
        return true;
    }
    if (!_exceeded)
        log("%s: one document lays out at most %zu bytes of text; the texts past them are refused", _reader,
            kMaxBytes);
    _exceeded = true;
    return false;
}

} // namespace tesmo
