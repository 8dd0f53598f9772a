#pragma once

#include "core/Ref.h"
#include "core/Vector.h"
#include "editor-support/builder/CCBKeyframe.h"

#include <string>

namespace builder
{

// The keyframes of one property of one node in one sequence, or one channel of a sequence
// (callbacks, sounds), in ascending time.
class CCBSequenceProperty : public tesmo::Ref
{
public:
    CCBSequenceProperty() { init(); }
    ~CCBSequenceProperty() override = default;

    virtual bool init() { return true; }

    const char* getName() const { return _name.c_str(); }
    void setName(const char* name) { _name = name != nullptr ? name : ""; }
    int getType() const { return _type; }
    void setType(int type) { _type = type; }
    tesmo::Vector<CCBKeyframe*>& getKeyframes() { return _keyframes; }

private:
    std::string _name;
    int _type = 0;
    tesmo::Vector<CCBKeyframe*> _keyframes;
};

} // namespace builder
