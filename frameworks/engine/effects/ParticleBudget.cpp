#include "effects/ParticleBudget.h"

#include "core/Log.h"

namespace tesmo
{

bool ParticleBudget::take(int particles, const std::string& source)
{
    if (!_exceeded && particles >= 0 && particles <= kMaxParticlesPerRead - _taken)
    {
        _taken += particles;
        return true;
    }
    if (!_exceeded)
        log("%s: the particle systems of one read hold at most %d particles together; refused from \"%s\" on",
            _reader, kMaxParticlesPerRead, source.c_str());
    _exceeded = true;
    return false;
}

} // namespace tesmo
