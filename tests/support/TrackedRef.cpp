/*
 * A Ref that reports its own end: the destructor adds the label to the log and then calls
 * onDestroy, so the callback already finds the label there.
 */
#include "support/TrackedRef.h"

#include <utility>

namespace tesmo::test
{

// The log is not owned and has to outlive the object.
TrackedRef::TrackedRef(std::string label, std::vector<std::string>* destructionLog)
    : _label(std::move(label)), _destructionLog(destructionLog)
{
}

TrackedRef::~TrackedRef()
{
    if (_destructionLog != nullptr)
        _destructionLog->push_back(_label);
    if (onDestroy)
        onDestroy();
}

TrackedRef* TrackedRef::create(std::string label, std::vector<std::string>* destructionLog)
{
    auto* object = new TrackedRef(std::move(label), destructionLog);
    object->autorelease();
    return object;
}

} // namespace tesmo::test
