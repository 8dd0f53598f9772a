#pragma once

#include "core/Component.h"
#include "core/ObjectFactory.h"
#include "editor-support/studio/InputDelegate.h"

namespace studio
{

// A scene object's controller: it has its owner updated every frame and takes input through
// InputDelegate.
class ComController : public tesmo::Component, public InputDelegate
{
public:
    static tesmo::ObjectFactory::TInfo Type;

    static ComController* create();
    static tesmo::Ref* createInstance();

    ComController();

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void update(float delta) override;
    bool isEnabled() const override;
    void setEnabled(bool enabled) override;
};

} // namespace studio
