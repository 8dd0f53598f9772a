/*
 * Counts text lengths against a byte limit and latches the first refusal.
 */
#include "core/TextBudget.h"

#include "core/Log.h"

namespace tesmo
{

bool TextBudget::take(size_t bytes)
{
    // _taken never exceeds _maxBytes, so the subtraction cannot wrap.
    if (!_exceeded && bytes <= _maxBytes - _taken)
    {
        _taken += bytes;
        return true;
    }
    if (!_exceeded)
        log("%s: one document %s at most %zu bytes of text; the texts past them are refused", _reader, _use,
            _maxBytes);
    _exceeded = true;
    return false;
}

} // namespace tesmo
