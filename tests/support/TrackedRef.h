#pragma once

#include "core/Ref.h"

#include <functional>
#include <string>
#include <vector>

namespace tesmo::test
{

// A plain Ref whose destruction tests can observe: it runs onDestroy and appends
// its label to an optional shared log, both before Ref's own destructor.
class TrackedRef : public Ref
{
public:
    explicit TrackedRef(std::string label = {}, std::vector<std::string>* destructionLog = nullptr);
    ~TrackedRef() override;

    // A new autoreleased object, as the engine's create functions hand them out.
    static TrackedRef* create(std::string label = {}, std::vector<std::string>* destructionLog = nullptr);

    const std::string& label() const { return _label; }

    std::function<void()> onDestroy;

private:
    std::string _label;
    std::vector<std::string>* _destructionLog;
};

} // namespace tesmo::test
