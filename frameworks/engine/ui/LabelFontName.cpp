#include "ui/LabelFontName.h"

#include "core/Log.h"
#include "platform/FileUtils.h"
#include "sprites-text-menus/Label.h"

namespace tesmo::ui
{

bool setLabelFontName(Label* label, const std::string& name, int size)
{
    if (FileUtils::getInstance()->isFileExist(name))
    {
        TTFConfig config = label->getTTFConfig();
        config.fontFilePath = name;
        config.fontSize = size;
        if (label->setTTFConfigOrKeep(config))
            return true;
        log("ui: \"%s\" is no usable font at size %d; the text takes the system font", name.c_str(), size);
    }
    // A label leaving a TrueType font still holds its atlas until it lays out again.
    if (label->getFontAtlas() != nullptr)
        label->setSystemFontSize(static_cast<float>(size));
    label->setSystemFontName(name);
    return false;
}

} // namespace tesmo::ui
