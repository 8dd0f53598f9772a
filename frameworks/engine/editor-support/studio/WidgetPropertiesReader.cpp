/*
 * Finds widgets and widget readers by class name and runs the document-level part of a JSON
 * layout. Class names from a file pass through a table of legacy names before the ObjectFactory is
 * asked for a widget. readJsonDocument loads the sprite sheets and files the design size first,
 * then has the derived reader build the tree through widgetFromJsonDictionary, and last hands the
 * root to the action manager.
 */
#include "editor-support/studio/WidgetPropertiesReader.h"

#include "core/Director.h"
#include "core/ObjectFactory.h"
#include "editor-support/studio/ActionManagerEx.h"
#include "editor-support/studio/GUIReader.h"
#include "editor-support/studio/LayoutJson.h"
#include "editor-support/studio/LayoutResourceNames.h"
#include "editor-support/studio/WidgetReaderProtocol.h"
#include "platform/FileUtils.h"
#include "sprites-text-menus/SpriteFrameCache.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/ImageView.h"
#include "ui/Layout.h"
#include "ui/ListView.h"
#include "ui/LoadingBar.h"
#include "ui/PageView.h"
#include "ui/ScrollView.h"
#include "ui/Slider.h"
#include "ui/Text.h"
#include "ui/TextAtlas.h"
#include "ui/TextBMFont.h"
#include "ui/TextField.h"

#include <array>
#include <unordered_set>
#include <utility>

namespace studio
{

using namespace tesmo;
using namespace layoutjson;

std::string WidgetPropertiesReader::getGUIClassName(const std::string& name)
{
    static const std::array<std::pair<const char*, const char*>, 6> legacyNames = {{
        {"Panel", "Layout"},
        {"TextArea", "Text"},
        {"TextButton", "Button"},
        {"Label", "Text"},
        {"LabelAtlas", "TextAtlas"},
        {"LabelBMFont", "TextBMFont"},
    }};
    // Whole names are compared, case included, so "LabelAtlas" is not taken for "Label". The
    // result is not looked up again.
    for (const auto& [legacy, current] : legacyNames)
    {
        if (name == legacy)
            return current;
    }
    return name;
}

// "Panel" becomes "Layout" and so gives "LayoutReader"; a name outside the table just gets the
// suffix.
std::string WidgetPropertiesReader::getWidgetReaderClassName(const std::string& className)
{
    return getGUIClassName(className) + "Reader";
}

// A dynamic_cast also succeeds for a base class, so the first match wins. A new widget class must
// be tested above every class it derives from, or it gets the reader of its base. A class not
// tested here gets the reader of its nearest tested base, or "WidgetReader" when there is none.
std::string WidgetPropertiesReader::getWidgetReaderClassName(ui::Widget* widget)
{
    if (widget == nullptr)
        return {};
    // Subclasses before their bases.
    if (dynamic_cast<ui::Button*>(widget) != nullptr)
        return "ButtonReader";
    if (dynamic_cast<ui::CheckBox*>(widget) != nullptr)
        return "CheckBoxReader";
    if (dynamic_cast<ui::ImageView*>(widget) != nullptr)
        return "ImageViewReader";
    if (dynamic_cast<ui::TextAtlas*>(widget) != nullptr)
        return "TextAtlasReader";
    if (dynamic_cast<ui::TextBMFont*>(widget) != nullptr)
        return "TextBMFontReader";
    if (dynamic_cast<ui::Text*>(widget) != nullptr)
        return "TextReader";
    if (dynamic_cast<ui::LoadingBar*>(widget) != nullptr)
        return "LoadingBarReader";
    if (dynamic_cast<ui::Slider*>(widget) != nullptr)
        return "SliderReader";
    if (dynamic_cast<ui::TextField*>(widget) != nullptr)
        return "TextFieldReader";
    if (dynamic_cast<ui::ListView*>(widget) != nullptr)
        return "ListViewReader";
    if (dynamic_cast<ui::PageView*>(widget) != nullptr)
        return "PageViewReader";
    if (dynamic_cast<ui::ScrollView*>(widget) != nullptr)
        return "ScrollViewReader";
    if (dynamic_cast<ui::Layout*>(widget) != nullptr)
        return "LayoutReader";
    return "WidgetReader";
}

ui::Widget* WidgetPropertiesReader::createGUI(const std::string& className)
{
    Ref* object = ObjectFactory::getInstance()->createObject(getGUIClassName(className));
    // An object of another kind registered under the name comes out as null, so callers must check
    // the result.
    return dynamic_cast<ui::Widget*>(object);
}

// The name is used as it stands, without the legacy table: pass a reader name such as
// getWidgetReaderClassName returns, not the class name from a file.
WidgetReaderProtocol* WidgetPropertiesReader::createWidgetReaderProtocol(const std::string& readerName)
{
    Ref* object = ObjectFactory::getInstance()->createObject(readerName);
    return dynamic_cast<WidgetReaderProtocol*>(object);
}

void WidgetPropertiesReader::setAnchorPointForWidget(ui::Widget* widget, const rapidjson::Value& options)
{
    const bool hasX = has(options, "anchorPointX");
    const bool hasY = has(options, "anchorPointY");
    if (!hasX && !hasY)
        return;
    const Vec2& anchor = widget->getAnchorPoint();
    // With an anchor of (0.5, 0.5) and a node that names only anchorPointX as 0, the result is (0,
    // 0.5).
    widget->setAnchorPoint(Vec2(hasX ? floatOf(options, "anchorPointX") : anchor.x,
                                hasY ? floatOf(options, "anchorPointY") : anchor.y));
}

ui::Widget* WidgetPropertiesReader::readJsonDocument(const rapidjson::Value& document, const char* fullPath,
                                                     const char* fileName)
{
    // Set before anything else because the sheet paths below are resolved against it. A null path
    // is stored as empty, since a std::string cannot be assigned from null.
    _filePath = fullPath != nullptr ? fullPath : "";
    const rapidjson::Value& textures = member(document, "textures");
    if (textures.IsArray())
    {
        // Each sheet once, read or failed, however often and however spelled the list names it.
        std::unordered_set<std::string> tried;
        // The sheets come before the widget tree, so their frames are in the cache when widgets
        // ask for them. An entry that is not a string is skipped without ending the list.
        for (const rapidjson::Value& texture : textures.GetArray())
        {
            if (!texture.IsString())
                continue;
            const std::string sheet = layoutResourcePath(_filePath, texture.GetString());
            // The set is keyed by the resolved full path, so two spellings of one file count as
            // one. The insert reports true only for a path not seen before.
            if (!sheet.empty() && tried.insert(FileUtils::getInstance()->fullPathForFilename(sheet)).second)
                SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        }
    }
    const float width = floatOf(document, "designWidth");
    const float height = floatOf(document, "designHeight");
    GUIReader* guiReader = GUIReader::getInstance();
    // Both sides must be positive: 960 by 0 counts as no design size, and the window size is
    // stored for the file instead.
    if (width > 0.0f && height > 0.0f)
        guiReader->storeFileDesignSize(fileName, Size(width, height));
    else
        guiReader->storeFileDesignSize(fileName, Director::getInstance()->getWinSize());

    ui::Widget* root = widgetFromJsonDictionary(member(document, "widgetTree"));
    // Only a root layout whose size is still zero takes the width and height of the document; a
    // size set while the tree was built is kept.
    if (root != nullptr && root->getContentSize().equals(Size::ZERO) && dynamic_cast<ui::Layout*>(root) != nullptr)
        root->setSize(Size(width, height));
    // Comes last because the animation data is handed over together with the finished root, which
    // may be null when no tree could be built.
    ActionManagerEx::getInstance()->initWithDictionary(fileName, member(document, "animation"), root);
    return root;
}

} // namespace studio
