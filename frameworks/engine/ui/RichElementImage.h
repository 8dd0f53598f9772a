#pragma once

#include "ui/RichElement.h"

#include <string>

namespace tesmo::ui
{

// An image from a file, shown at its own size.
class RichElementImage : public RichElement
{
public:
    static RichElementImage* create(int tag, const Color3B& color, uint8_t opacity, const std::string& filePath);

    RichElementImage();

    bool init(int tag, const Color3B& color, uint8_t opacity, const std::string& filePath);

    const std::string& getFilePath() const { return _filePath; }

protected:
    std::string _filePath;
};

} // namespace tesmo::ui
