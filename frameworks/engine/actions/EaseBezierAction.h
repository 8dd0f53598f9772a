#pragma once

#include "actions/ActionEase.h"

namespace tesmo
{

// Paces its inner action along a one-dimensional cubic Bezier curve. Its four control values
// are 0 until setBezierParamer gives them.
class EaseBezierAction : public ActionEase
{
public:
    static EaseBezierAction* create(ActionInterval* action);

    EaseBezierAction* clone() const override;
    // The control values in reverse order, over the reversed inner action.
    EaseBezierAction* reverse() const override;
    void update(float time) override;

    // Four values within ActionParameter::kLargestControlValue of 0, or all are refused (log line).
    virtual void setBezierParamer(float p0, float p1, float p2, float p3);

protected:
    EaseBezierAction() = default;

private:
    EaseBezierAction* withValues(ActionInterval* inner, float p0, float p1, float p2, float p3) const;

    float _p0 = 0.0f;
    float _p1 = 0.0f;
    float _p2 = 0.0f;
    float _p3 = 0.0f;
};

} // namespace tesmo
