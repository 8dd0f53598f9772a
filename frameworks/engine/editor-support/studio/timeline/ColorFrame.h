/*
 * Declares a frame with opacity and colour, plus the differences to the next frame that onEnter
 * fills and apply reads.
 */
#pragma once

#include "core/Colors.h"
#include "editor-support/studio/timeline/Frame.h"

#include <cstdint>

namespace studio::timeline
{

// Sets the node's opacity and colour and switches their cascading on.
class ColorFrame : public Frame
{
public:
    static ColorFrame* create();
    ColorFrame() = default;

    void onEnter(Frame* nextFrame) override;
    void apply(float percent) override;
    Frame* clone() override;

    uint8_t getAlpha() const { return _alpha; }
    void setAlpha(uint8_t alpha) { _alpha = alpha; }
    const tesmo::Color3B& getColor() const { return _color; }
    void setColor(const tesmo::Color3B& color) { _color = color; }

private:
    // Opaque white until set.
    uint8_t _alpha = 255;
    tesmo::Color3B _color{255, 255, 255};
    // Next frame's value minus this one's, from -255 to 255. The setters do not update these, so
    // set values before the frame is entered.
    int32_t _betweenAlpha = 0;
    int32_t _betweenRed = 0;
    int32_t _betweenGreen = 0;
    int32_t _betweenBlue = 0;
};

} // namespace studio::timeline
