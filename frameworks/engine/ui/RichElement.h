#pragma once

#include "core/Ref.h"
#include "core/Colors.h"

#include <cstdint>

namespace tesmo::ui
{

// One run of a rich text: its kind, a tag of the caller's and the colour and
// opacity its renderer gets.
class RichElement : public Ref
{
public:
    enum class Type
    {
        TEXT = 0,
        IMAGE = 1,
        CUSTOM = 2,
    };

    RichElement() = default;
    ~RichElement() override = default;

    bool init(int tag, const Color3B& color, uint8_t opacity);

    Type getType() const { return _type; }
    int getTag() const { return _tag; }
    const Color3B& getColor() const { return _color; }
    uint8_t getOpacity() const { return _opacity; }

protected:
    Type _type = Type::TEXT;
    int _tag = 0;
    Color3B _color;
    uint8_t _opacity = 0;
};

} // namespace tesmo::ui
