/*
 * Builds a widget tree from a JSON layout in the old format. A node's "classname" is looked up in
 * a table that pairs it with a factory and a setter; the setter fills the new widget from the
 * node's "options", and the node's "children" then go through the same recursion and are added to
 * it. The setters share one order: common properties first, then those of the kind, then colour,
 * anchor and flipping. Image names pass through one helper, which also decides whether they mean
 * sprite frames or files found by way of _filePath.
 */
#include "editor-support/studio/WidgetPropertiesReader0250.h"

#include "core/Director.h"
#include "core/NumericConversions.h"
#include "editor-support/DocumentReadCount.h"
#include "editor-support/studio/LayoutJson.h"
#include "editor-support/studio/LayoutResourceNames.h"
#include "editor-support/studio/LayoutWidgetJson.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/ImageView.h"
#include "ui/Layout.h"
#include "ui/ListView.h"
#include "ui/LoadingBar.h"
#include "ui/ScrollView.h"
#include "ui/Slider.h"
#include "ui/Text.h"
#include "ui/TextAtlas.h"
#include "ui/TextBMFont.h"
#include "ui/TextField.h"

#include <cstring>

namespace studio
{

using namespace tesmo;
using namespace layoutjson;
using ui::Widget;

namespace
{

using Setter = void (WidgetPropertiesReader0250::*)(Widget*, const rapidjson::Value&);

// One row of the lookup table. The setter casts the widget to its concrete type without a check,
// so create must make exactly the type, or a subclass of the type, that setter expects.
struct OldWidgetKind
{
    // Compared as a whole and with case, so "button" would not match "Button".
    const char* className;
    Widget* (*create)();
    // Points to a virtual method, so calling it through this runs a subclass's override if there
    // is one.
    Setter setter;
};

// Wraps T::create() so that all kinds share one function type. A function returning ui::Button*
// cannot itself be stored in a pointer to a function returning Widget*.
template <typename T>
Widget* makeWidget()
{
    return T::create();
}

// Searched from the top, one row per class name. Several names lead to the same kind: "TextArea"
// is read like "Label", "TextButton" like "Button" and "DragPanel" like "ScrollView". To support
// another old class name, add a row here; no other dispatch code needs to change.
const OldWidgetKind kOldWidgetKinds[] = {
    {"Button", &makeWidget<ui::Button>, &WidgetPropertiesReader0250::setPropsForButtonFromJsonDictionary},
    {"CheckBox", &makeWidget<ui::CheckBox>, &WidgetPropertiesReader0250::setPropsForCheckBoxFromJsonDictionary},
    {"Label", &makeWidget<ui::Text>, &WidgetPropertiesReader0250::setPropsForLabelFromJsonDictionary},
    {"LabelAtlas", &makeWidget<ui::TextAtlas>, &WidgetPropertiesReader0250::setPropsForLabelAtlasFromJsonDictionary},
    {"LoadingBar", &makeWidget<ui::LoadingBar>,
     &WidgetPropertiesReader0250::setPropsForLoadingBarFromJsonDictionary},
    {"ScrollView", &makeWidget<ui::ScrollView>,
     &WidgetPropertiesReader0250::setPropsForScrollViewFromJsonDictionary},
    {"TextArea", &makeWidget<ui::Text>, &WidgetPropertiesReader0250::setPropsForLabelFromJsonDictionary},
    {"TextButton", &makeWidget<ui::Button>, &WidgetPropertiesReader0250::setPropsForButtonFromJsonDictionary},
    {"TextField", &makeWidget<ui::TextField>, &WidgetPropertiesReader0250::setPropsForTextFieldFromJsonDictionary},
    {"ImageView", &makeWidget<ui::ImageView>, &WidgetPropertiesReader0250::setPropsForImageViewFromJsonDictionary},
    {"Panel", &makeWidget<ui::Layout>, &WidgetPropertiesReader0250::setPropsForLayoutFromJsonDictionary},
    {"Slider", &makeWidget<ui::Slider>, &WidgetPropertiesReader0250::setPropsForSliderFromJsonDictionary},
    {"LabelBMFont", &makeWidget<ui::TextBMFont>,
     &WidgetPropertiesReader0250::setPropsForLabelBMFontFromJsonDictionary},
    {"DragPanel", &makeWidget<ui::ScrollView>,
     &WidgetPropertiesReader0250::setPropsForScrollViewFromJsonDictionary},
};

} // namespace

Widget* WidgetPropertiesReader0250::createWidget(const rapidjson::Value& document, const char* fullPath,
                                                 const char* fileName)
{
    return readJsonDocument(document, fullPath, fileName);
}

// Reads one node and, by recursion, all below it. Returns null when the class name is not in the
// table, when the read count admits no more widgets or when the factory fails. In each case the
// node's children are not read either, so the whole branch is left out.
Widget* WidgetPropertiesReader0250::widgetFromJsonDictionary(const rapidjson::Value& node)
{
    const std::string className = stringOf(node, "classname");
    const rapidjson::Value& options = member(node, "options");
    Widget* widget = nullptr;
    for (const OldWidgetKind& kind : kOldWidgetKinds)
    {
        if (className != kind.className)
            continue;
        // Counted before it is made: a layout may be one of many a scene shows.
        if (!DocumentReadCount::admit(1))
            return nullptr;
        // The options are applied before any child is made, so the parent already has its size,
        // position and anchor when children are added.
        widget = kind.create();
        if (widget != nullptr)
            (this->*kind.setter)(widget, options);
        // Names in the table are unique, so the search can end at the first match, even when the
        // factory returned null.
        break;
    }
    if (widget == nullptr)
        return nullptr;
    const rapidjson::Value& children = member(node, "children");
    if (children.IsArray())
    {
        for (const rapidjson::Value& childNode : children.GetArray())
        {
            // A child that yields null is skipped and its siblings are still read, so one unknown
            // class costs only its own branch.
            if (Widget* child = widgetFromJsonDictionary(childNode))
                widget->addChild(child);
        }
    }
    return widget;
}

// Writes *type on both paths, so callers may pass an uninitialised variable. The type depends only
// on "useMergedTexture" and not on key, which is why a caller can load several images of one node
// with the type left by the last call.
std::string WidgetPropertiesReader0250::imageName(const rapidjson::Value& options, const char* key,
                                                  Widget::TextureResType* type) const
{
    const std::string name = stringOf(options, key);
    if (boolOf(options, "useMergedTexture"))
    {
        *type = Widget::TextureResType::PLIST;
        // A sprite frame is found by its name, so no directory is put in front of it.
        return name;
    }
    *type = Widget::TextureResType::LOCAL;
    return layoutImagePath(_filePath, name);
}

// Applies the properties common to all kinds and is the first step of each setter, directly or
// through the layout setter. Scale, rotation and visibility are touched only when their keys are
// present, so a missing "scaleX" keeps the widget's own value. Size and z-order are set in any
// case.
void WidgetPropertiesReader0250::setPropsForWidgetFromJsonDictionary(Widget* widget, const rapidjson::Value& options)
{
    if (has(options, "ignoreSize"))
        widget->ignoreContentAdaptWithSize(boolOf(options, "ignoreSize"));
    // A kind may replace this size later: image views and sliders do so when they use scale-9
    // textures.
    widget->setSize(Size(floatOf(options, "width"), floatOf(options, "height")));
    setTagsNameAndPosition(widget, options);
    if (has(options, "scaleX"))
        widget->setScaleX(floatOf(options, "scaleX"));
    if (has(options, "scaleY"))
        widget->setScaleY(floatOf(options, "scaleY"));
    if (has(options, "rotation"))
        widget->setRotation(floatOf(options, "rotation"));
    if (has(options, "visible"))
        widget->setVisible(boolOf(options, "visible"));
    widget->setLocalZOrder(intOf(options, "ZOrder"));
}

// Last step of each setter. Besides colour and opacity it sets the anchor point and flipping, so
// it is needed even for a widget with no colour of its own. Without a usable "color" the tint is
// white, which leaves textures as drawn.
void WidgetPropertiesReader0250::setColorPropsForWidgetFromJsonDictionary(Widget* widget,
                                                                          const rapidjson::Value& options)
{
    if (has(options, "opacity"))
        widget->setOpacity(lowByte(intOf(options, "opacity")));
    widget->setColor(colourOf(options, "color", Color3B::WHITE));
    setAnchorPointForWidget(widget, options);
    widget->setFlippedX(boolOf(options, "flipX"));
    widget->setFlippedY(boolOf(options, "flipY"));
}

// Serves both "Button" and "TextButton". The three state images are loaded in one call with a
// single type, so they come either all from sprite frames or all from files.
void WidgetPropertiesReader0250::setPropsForButtonFromJsonDictionary(Widget* widget, const rapidjson::Value& options)
{
    setPropsForWidgetFromJsonDictionary(widget, options);
    auto* button = static_cast<ui::Button*>(widget);
    const bool scale9 = boolOf(options, "scale9Enable");
    button->setScale9Enabled(scale9);
    Widget::TextureResType type;
    const std::string normal = imageName(options, "normal", &type);
    const std::string pressed = imageName(options, "pressed", &type);
    const std::string disabled = imageName(options, "disabled", &type);
    button->loadTextures(normal, pressed, disabled, type);
    // Takes the same scale9 flag that was given to the button, so slicing and texture mode agree.
    setButtonSlicingAndTitle(button, options, scale9);
    if (has(options, "fontSize"))
        button->setTitleFontSize(static_cast<float>(intOf(options, "fontSize")));
    if (has(options, "fontName"))
    {
        const std::string fontName = stringOf(options, "fontName");
        // A name that is not allowed is dropped and the button keeps the title font it had.
        if (isLayoutNameAllowed("", fontName))
            button->setTitleFontName(fontName);
    }
    setColorPropsForWidgetFromJsonDictionary(widget, options);
}

// Loads five images with one shared type: two backgrounds, the cross, and the disabled forms of
// background and cross. The argument order of loadTextures matters, as all five are plain strings
// and a swap would still compile.
void WidgetPropertiesReader0250::setPropsForCheckBoxFromJsonDictionary(Widget* widget,
                                                                       const rapidjson::Value& options)
{
    setPropsForWidgetFromJsonDictionary(widget, options);
    auto* checkBox = static_cast<ui::CheckBox*>(widget);
    Widget::TextureResType type;
    const std::string background = imageName(options, "backGroundBox", &type);
    const std::string backgroundSelected = imageName(options, "backGroundBoxSelected", &type);
    const std::string cross = imageName(options, "frontCross", &type);
    const std::string backgroundDisabled = imageName(options, "backGroundBoxDisabled", &type);
    const std::string crossDisabled = imageName(options, "frontCrossDisabled", &type);
    checkBox->loadTextures(background, backgroundSelected, cross, backgroundDisabled, crossDisabled, type);
    checkBox->setSelectedState(boolOf(options, "selectedState"));
    setColorPropsForWidgetFromJsonDictionary(widget, options);
}

void WidgetPropertiesReader0250::setPropsForImageViewFromJsonDictionary(Widget* widget,
                                                                        const rapidjson::Value& options)
{
    setPropsForWidgetFromJsonDictionary(widget, options);
    auto* imageView = static_cast<ui::ImageView*>(widget);
    const bool scale9 = boolOf(options, "scale9Enable");
    imageView->setScale9Enabled(scale9);
    Widget::TextureResType type;
    const std::string image = imageName(options, "fileName", &type);
    imageView->loadTexture(image, type);
    // Slicing values count only in scale-9 mode; otherwise the size from the common step stands.
    if (scale9)
    {
        // Both keys are needed. With "width" 50, "height" 50, "scale9Width" 120 and "scale9Height"
        // 80 the view is first set to 50 by 50 and then to 120 by 80; with only one of the two
        // scale-9 keys it stays at 50 by 50.
        if (has(options, "scale9Width") && has(options, "scale9Height"))
            imageView->setSize(Size(floatOf(options, "scale9Width"), floatOf(options, "scale9Height")));
        imageView->setCapInsets(capInsetsOf(options));
    }
    setColorPropsForWidgetFromJsonDictionary(widget, options);
}

// Serves both "Label" and "TextArea". Size and name of the font are optional, and a font name that
// is not allowed leaves the current font in place.
void WidgetPropertiesReader0250::setPropsForLabelFromJsonDictionary(Widget* widget, const rapidjson::Value& options)
{
    setPropsForWidgetFromJsonDictionary(widget, options);
    auto* text = static_cast<ui::Text*>(widget);
    text->setTouchScaleChangeEnabled(boolOf(options, "touchScaleEnable"));
    text->setString(stringOf(options, "text"));
    if (has(options, "fontSize"))
        text->setFontSize(intOf(options, "fontSize"));
    if (has(options, "fontName"))
    {
        const std::string fontName = stringOf(options, "fontName");
        if (isLayoutNameAllowed("", fontName))
            text->setFontName(fontName);
    }
    setTextAreaAndAlignment(text, options);
    setColorPropsForWidgetFromJsonDictionary(widget, options);
}

// The character map is set up in one call that needs all its values together, so a node lacking
// one of the five keys, or whose map file gives an empty path, leaves the atlas as it was created.
// The common and colour properties are applied regardless.
void WidgetPropertiesReader0250::setPropsForLabelAtlasFromJsonDictionary(Widget* widget,
                                                                         const rapidjson::Value& options)
{
    setPropsForWidgetFromJsonDictionary(widget, options);
    auto* atlas = static_cast<ui::TextAtlas*>(widget);
    const bool complete = has(options, "stringValue") && has(options, "charMapFile") && has(options, "itemWidth") &&
                          has(options, "itemHeight") && has(options, "startCharMap");
    const std::string charMap = stringOf(options, "charMapFile");
    if (complete && !charMap.empty())
    {
        const std::string charMapFile = layoutResourcePath(_filePath, charMap);
        // Item sizes are divided by the content scale factor and cut to whole numbers: an
        // "itemWidth" of 25 at a factor of 2 gives 12.5 and is passed on as 12.
        const float scale = Director::getInstance()->getContentScaleFactor();
        if (!charMapFile.empty())
            atlas->setProperty(stringOf(options, "stringValue"), charMapFile,
                               truncateToInt(floatOf(options, "itemWidth") / scale),
                               truncateToInt(floatOf(options, "itemHeight") / scale),
                               stringOf(options, "startCharMap"));
    }
    setColorPropsForWidgetFromJsonDictionary(widget, options);
}

void WidgetPropertiesReader0250::setPropsForLabelBMFontFromJsonDictionary(Widget* widget,
                                                                          const rapidjson::Value& options)
{
    setPropsForWidgetFromJsonDictionary(widget, options);
    auto* text = static_cast<ui::TextBMFont*>(widget);
    const std::string fontFile = layoutResourcePath(_filePath, stringOf(options, "fileName"));
    // With no usable path the font is left alone, but the text below is still set.
    if (!fontFile.empty())
        text->setFntFile(fontFile);
    text->setString(stringOf(options, "text"));
    setColorPropsForWidgetFromJsonDictionary(widget, options);
}

void WidgetPropertiesReader0250::setPropsForLoadingBarFromJsonDictionary(Widget* widget,
                                                                         const rapidjson::Value& options)
{
    setPropsForWidgetFromJsonDictionary(widget, options);
    auto* bar = static_cast<ui::LoadingBar*>(widget);
    Widget::TextureResType type;
    const std::string texture = imageName(options, "texture", &type);
    bar->loadTexture(texture, type);
    bar->setDirection(static_cast<ui::LoadingBar::Direction>(intOf(options, "direction")));
    // Read as a whole number and only then widened to float, so the bar gets no fractional
    // percentage from the layout.
    bar->setPercent(static_cast<float>(intOf(options, "percent")));
    setColorPropsForWidgetFromJsonDictionary(widget, options);
}

// Loads bar, ball and progress textures in turn. Only the bar is optional: without "barFileName"
// its texture and the "length" key are ignored, while the ball and progress images are loaded in
// any case.
void WidgetPropertiesReader0250::setPropsForSliderFromJsonDictionary(Widget* widget, const rapidjson::Value& options)
{
    setPropsForWidgetFromJsonDictionary(widget, options);
    auto* slider = static_cast<ui::Slider*>(widget);
    const bool scale9 = boolOf(options, "barTextureScale9Enable");
    slider->setScale9Enabled(scale9);
    Widget::TextureResType type;
    if (has(options, "barFileName"))
    {
        const std::string bar = imageName(options, "barFileName", &type);
        slider->loadBarTexture(bar, type);
        // Must follow loadBarTexture, since the height is taken from the slider as it stands after
        // loading. Only the width comes from the layout: a "length" of 200 on a slider with a
        // content height of 14 gives 200 by 14.
        if (scale9)
            slider->setSize(Size(floatOf(options, "length"), slider->getContentSize().height));
    }
    const std::string normal = imageName(options, "ballNormal", &type);
    const std::string pressed = imageName(options, "ballPressed", &type);
    const std::string disabled = imageName(options, "ballDisabled", &type);
    slider->loadSlidBallTextures(normal, pressed, disabled, type);
    slider->setPercent(intOf(options, "percent"));
    const std::string progress = imageName(options, "progressBarFileName", &type);
    slider->loadProgressBarTexture(progress, type);
    setColorPropsForWidgetFromJsonDictionary(widget, options);
}

// The length limit and the password mode are each switched on or off first, and their values,
// "maxLength" and "passwordStyleText", are read only when the switch is on.
void WidgetPropertiesReader0250::setPropsForTextFieldFromJsonDictionary(Widget* widget,
                                                                        const rapidjson::Value& options)
{
    setPropsForWidgetFromJsonDictionary(widget, options);
    auto* field = static_cast<ui::TextField*>(widget);
    if (has(options, "placeHolder"))
        field->setPlaceHolder(stringOf(options, "placeHolder"));
    field->setText(stringOf(options, "text"));
    if (has(options, "fontSize"))
        field->setFontSize(intOf(options, "fontSize"));
    if (has(options, "fontName"))
    {
        const std::string fontName = stringOf(options, "fontName");
        if (isLayoutNameAllowed("", fontName))
            field->setFontName(fontName);
    }
    // A touch size needs both measures; with one alone the field keeps its own touch area.
    if (has(options, "touchSizeWidth") && has(options, "touchSizeHeight"))
        field->setTouchSize(Size(floatOf(options, "touchSizeWidth"), floatOf(options, "touchSizeHeight")));
    const bool maxLengthEnabled = boolOf(options, "maxLengthEnable");
    field->setMaxLengthEnabled(maxLengthEnabled);
    if (maxLengthEnabled)
        field->setMaxLength(intOf(options, "maxLength"));
    const bool passwordEnabled = boolOf(options, "passwordEnable");
    field->setPasswordEnabled(passwordEnabled);
    if (passwordEnabled)
        field->setPasswordStyleText(stringOf(options, "passwordStyleText").c_str());
    setColorPropsForWidgetFromJsonDictionary(widget, options);
}

// Used for "Panel" directly and as the first part of the scroll view setter, so widget may be a
// subclass of ui::Layout here.
void WidgetPropertiesReader0250::setPropsForLayoutFromJsonDictionary(Widget* widget, const rapidjson::Value& options)
{
    setPropsForWidgetFromJsonDictionary(widget, options);
    auto* panel = static_cast<ui::Layout*>(widget);
    // Scroll and list views keep their own clipping, whatever "clipAble" says, because their
    // content can be larger than they are.
    if (dynamic_cast<ui::ScrollView*>(widget) == nullptr && dynamic_cast<ui::ListView*>(widget) == nullptr)
        panel->setClippingEnabled(boolOf(options, "clipAble"));
    const bool backGroundScale9 = boolOf(options, "backGroundScale9Enable");
    panel->setBackGroundImageScale9Enabled(backGroundScale9);
    const Color3B solid = colourOf(options, "bgColor", Color3B::BLACK);
    const Color3B start = colourOf(options, "bgStartColor", Color3B::BLACK);
    const Color3B end = colourOf(options, "bgEndColor", Color3B::BLACK);
    panel->setBackGroundColorVector(Vec2(floatOf(options, "vectorX"), floatOf(options, "vectorY")));
    panel->setBackGroundColorType(static_cast<ui::Layout::BackGroundColorType>(intOf(options, "colorType")));
    // The gradient pair and the solid colour are both handed over, whichever "colorType" is
    // chosen. The three fall back to black when not given, unlike the widget tint, which falls
    // back to white.
    panel->setBackGroundColor(start, end);
    panel->setBackGroundColor(solid);
    panel->setBackGroundColorOpacity(lowByte(intOf(options, "bgColorOpacity")));
    Widget::TextureResType type;
    const std::string image = imageName(options, "backGroundImage", &type);
    panel->setBackGroundImage(image, type);
    if (backGroundScale9)
        panel->setBackGroundImageCapInsets(capInsetsOf(options));
    setColorPropsForWidgetFromJsonDictionary(widget, options);
}

void WidgetPropertiesReader0250::setPropsForScrollViewFromJsonDictionary(Widget* widget,
                                                                         const rapidjson::Value& options)
{
    // The layout setter covers the common properties, the background and the colour step, so the
    // common step is not called again here.
    setPropsForLayoutFromJsonDictionary(widget, options);
    auto* scrollView = static_cast<ui::ScrollView*>(widget);
    scrollView->setInnerContainerSize(Size(floatOf(options, "innerWidth"), floatOf(options, "innerHeight")));
    // Read as a float and cut to a whole number before the cast, so 1.0 in the layout selects
    // direction 1.
    scrollView->setDirection(static_cast<ui::ScrollView::Direction>(truncateToInt(floatOf(options, "direction"))));
    scrollView->setBounceEnabled(boolOf(options, "bounceEnable"));
    setColorPropsForWidgetFromJsonDictionary(widget, options);
}

} // namespace studio
