/*
 * Reads the properties common to widgets out of a layout node. The JSON route asks the node for
 * one key after another and writes to the widget as it goes. The binary route takes the node's
 * children in whatever order they come: beginSetBasicProperties loads the scratch members, the
 * per-key methods fill them or write to the widget, and endSetBasicProperties applies what was
 * gathered. As those members belong to the shared reader, one pass must end before another starts
 * on the same instance.
 */
#include "editor-support/studio/WidgetReader.h"

#include "core/Director.h"
#include "core/NumericConversions.h"
#include "editor-support/studio/CsbChildren.h"
#include "editor-support/studio/CsbLoader.h"
#include "editor-support/studio/GUIReader.h"
#include "editor-support/studio/LayoutJson.h"
#include "editor-support/studio/LayoutResourceNames.h"
#include "editor-support/studio/LayoutWidgetJson.h"
#include "editor-support/studio/ValueTexts.h"
#include "ui/LinearLayoutParameter.h"
#include "ui/RelativeLayoutParameter.h"

#include <cmath>
#include <string_view>
#include <unordered_map>

namespace studio
{

using namespace tesmo;
using namespace layoutjson;
using ui::Widget;

ObjectFactory::TInfo WidgetReader::__Type("WidgetReader", &WidgetReader::createInstance);

namespace
{

// Common keys as switch labels for setBasicPropertyFromBinary. A key that is not here, such as
// adaptScreen, is reported as unhandled and goes on to the reader's own keys in walkBinaryOptions.
enum class CommonKey
{
    IgnoreSize,
    SizeType,
    PositionType,
    SizePercentX,
    SizePercentY,
    PositionPercentX,
    PositionPercentY,
    Width,
    Height,
    Tag,
    ActionTag,
    TouchAble,
    Name,
    X,
    Y,
    ScaleX,
    ScaleY,
    Rotation,
    Visible,
    ZOrder,
    LayoutParameter,
};

// The views point at string literals, which live as long as the program, so the table needs no
// copies. Matching is exact in case: "ZOrder" is found, "zOrder" is not.
const std::unordered_map<std::string_view, CommonKey>& commonKeys()
{
    static const std::unordered_map<std::string_view, CommonKey> keys = {
        {"ignoreSize", CommonKey::IgnoreSize},
        {"sizeType", CommonKey::SizeType},
        {"positionType", CommonKey::PositionType},
        {"sizePercentX", CommonKey::SizePercentX},
        {"sizePercentY", CommonKey::SizePercentY},
        {"positionPercentX", CommonKey::PositionPercentX},
        {"positionPercentY", CommonKey::PositionPercentY},
        {"width", CommonKey::Width},
        {"height", CommonKey::Height},
        {"tag", CommonKey::Tag},
        {"actiontag", CommonKey::ActionTag},
        {"touchAble", CommonKey::TouchAble},
        {"name", CommonKey::Name},
        {"x", CommonKey::X},
        {"y", CommonKey::Y},
        {"scaleX", CommonKey::ScaleX},
        {"scaleY", CommonKey::ScaleY},
        {"rotation", CommonKey::Rotation},
        {"visible", CommonKey::Visible},
        {"ZOrder", CommonKey::ZOrder},
        {"layoutParameter", CommonKey::LayoutParameter},
    };
    return keys;
}

} // namespace

// textToBool goes through the textToInt member of this object, so replacing textToInt changes
// booleans as well. "1" gives true, "0" and "2" give false.
WidgetReader::WidgetReader()
    : textToInt([](const std::string& text) { return parseInt(text.c_str()); })
    , textToBool([this](const std::string& text) { return textToInt(text) == 1; })
    , textToFloat(
          [](const std::string& text)
          {
              const float value = floatFromText(text.c_str());
              return std::isfinite(value) ? value : 0.0f;
          })
{
}

WidgetReader* WidgetReader::getInstance()
{
    static WidgetReader* instance = new WidgetReader();
    return instance;
}

Ref* WidgetReader::createInstance()
{
    return getInstance();
}

// A missing ignoreSize, visible or layoutParameter leaves the widget as it is, while sizes,
// percents, scales, rotation and z order are written on every call, so a missing key there puts a
// default over what the widget had. This method does not call setColorPropsFromJsonDictionary; a
// reader that needs colours calls it as well.
void WidgetReader::setPropsFromJsonDictionary(Widget* widget, const rapidjson::Value& options)
{
    if (has(options, "ignoreSize"))
        widget->ignoreContentAdaptWithSize(boolOf(options, "ignoreSize"));
    widget->setSizeType(static_cast<Widget::SizeType>(intOf(options, "sizeType")));
    widget->setPositionType(static_cast<Widget::PositionType>(intOf(options, "positionType")));
    widget->setSizePercent(Vec2(floatOf(options, "sizePercentX"), floatOf(options, "sizePercentY")));
    widget->setPositionPercent(Vec2(floatOf(options, "positionPercentX"), floatOf(options, "positionPercentY")));
    // Filling the window wins over the node's own size: with adaptScreen true, a width of 100 and
    // a height of 50 are not even read.
    if (boolOf(options, "adaptScreen"))
        widget->setSize(Director::getInstance()->getWinSize());
    else
        widget->setSize(Size(floatOf(options, "width"), floatOf(options, "height")));
    setTagsNameAndPosition(widget, options);
    // The default is 1, as a scale of 0 would shrink a widget whose node has no scale to nothing.
    widget->setScaleX(floatOf(options, "scaleX", 1.0f));
    widget->setScaleY(floatOf(options, "scaleY", 1.0f));
    widget->setRotation(floatOf(options, "rotation"));
    if (has(options, "visible"))
        widget->setVisible(boolOf(options, "visible"));
    widget->setLocalZOrder(intOf(options, "ZOrder"));
    setLayoutParameterFromJson(widget, options);
}

void WidgetReader::setLayoutParameterFromJson(Widget* widget, const rapidjson::Value& options)
{
    const rapidjson::Value& parameterOptions = member(options, "layoutParameter");
    if (parameterOptions.IsNull())
        return;
    ui::LayoutParameter* parameter = nullptr;
    switch (intOf(parameterOptions, "type"))
    {
    case 1:
    {
        auto* linear = ui::LinearLayoutParameter::create();
        linear->setGravity(
            static_cast<ui::LinearLayoutParameter::LinearGravity>(intOf(parameterOptions, "gravity")));
        parameter = linear;
        break;
    }
    case 2:
    {
        auto* relative = ui::RelativeLayoutParameter::create();
        relative->setRelativeName(stringOf(parameterOptions, "relativeName"));
        relative->setRelativeToWidgetName(stringOf(parameterOptions, "relativeToName"));
        relative->setAlign(static_cast<ui::RelativeLayoutParameter::RelativeAlign>(intOf(parameterOptions, "align")));
        parameter = relative;
        break;
    }
    // An unknown type has to leave here, since parameter is still null and the margin step below
    // would use it.
    default:
        return;
    }
    parameter->setMargin(ui::Margin(floatOf(parameterOptions, "marginLeft"), floatOf(parameterOptions, "marginTop"),
                                    floatOf(parameterOptions, "marginRight"),
                                    floatOf(parameterOptions, "marginDown")));
    widget->setLayoutParameter(parameter);
}

void WidgetReader::setColorPropsFromJsonDictionary(Widget* widget, const rapidjson::Value& options)
{
    if (has(options, "opacity"))
        widget->setOpacity(lowByte(intOf(options, "opacity")));
    widget->setColor(colourOf(options, "color", Color3B::WHITE));
    const bool hasAnchorX = has(options, "anchorPointX");
    const bool hasAnchorY = has(options, "anchorPointY");
    if (hasAnchorX || hasAnchorY)
    {
        // An axis without a key keeps its present value: with an anchor of (0.5, 0.5) and only
        // anchorPointX 0 in the node, the result is (0, 0.5). The new point is complete before
        // setAnchorPoint runs, so the reference is read while it still holds the old anchor.
        const Vec2& anchor = widget->getAnchorPoint();
        widget->setAnchorPoint(Vec2(hasAnchorX ? floatOf(options, "anchorPointX") : anchor.x,
                                    hasAnchorY ? floatOf(options, "anchorPointY") : anchor.y));
    }
    widget->setFlippedX(boolOf(options, "flipX"));
    widget->setFlippedY(boolOf(options, "flipY"));
}

// Position, opacity and anchor point start from the widget's present values, so a node that has
// only x and no y leaves y unchanged at the end. Must run before the first key is handled, or it
// would wipe what was gathered.
void WidgetReader::beginSetBasicProperties(Widget* widget)
{
    _position = widget->getPosition();
    // Colour starts from white and not from the widget, so a node with only colorR 10 ends as (10,
    // 255, 255).
    _color = Color3B(255, 255, 255);
    widget->setColor(_color);
    _opacity = widget->getOpacity();
    _originalAnchorPoint = widget->getAnchorPoint();
    // Each node starts from nothing: a node lacking a size key must not take the size, the
    // percents or the window-filling of the widget this shared reader read before it.
    _sizePercentX = 0.0f;
    _sizePercentY = 0.0f;
    _positionPercentX = 0.0f;
    _positionPercentY = 0.0f;
    _width = 0.0f;
    _height = 0.0f;
    _isAdaptScreen = false;
}

void WidgetReader::endSetBasicProperties(Widget* widget)
{
    widget->setPositionPercent(Vec2(_positionPercentX, _positionPercentY));
    widget->setSizePercent(Vec2(_sizePercentX, _sizePercentY));
    if (_isAdaptScreen)
    {
        const Size& window = Director::getInstance()->getWinSize();
        _width = window.width;
        _height = window.height;
    }
    widget->setColor(_color);
    widget->setOpacity(lowByte(_opacity));
    // ignoreSize went to the widget during the walk, so this test sees its final value wherever
    // the key stood in the node. With it on, the gathered width and height are not used.
    if (!widget->isIgnoreContentAdaptWithSize())
        widget->setSize(Size(_width, _height));
    widget->setPosition(_position);
    widget->setAnchorPoint(_originalAnchorPoint);
}

// Handles the common keys only: the false returned for other keys is dropped, so the widget ends
// up white with its opacity unchanged. A reader with colours or keys of its own puts
// walkBinaryOptions between the same begin and end calls.
void WidgetReader::setPropsFromBinary(Widget* widget, CsbLoader* loader, const stExpCsbNode* options)
{
    beginSetBasicProperties(widget);
    forEachCsbChild(loader, options,
                    [&](const stExpCsbNode& child) { setBasicPropertyFromBinary(widget, loader, child); });
    endSetBasicProperties(widget);
}

// All or nothing: a refused text becomes empty and is not cut short. The loader is asked with the
// length in bytes, so a UTF-8 letter of three bytes counts as three.
std::string WidgetReader::laidOutText(CsbLoader* loader, const std::string& value)
{
    return loader->mayLayOutText(value.size()) ? value : std::string();
}

bool WidgetReader::setBasicPropertyFromBinary(Widget* widget, CsbLoader* loader, const stExpCsbNode& child)
{
    const auto found = commonKeys().find(std::string_view(child.GetName(loader)));
    if (found == commonKeys().end())
        return false;
    const std::string value = child.GetValue(loader);
    switch (found->second)
    {
    case CommonKey::IgnoreSize: widget->ignoreContentAdaptWithSize(textToBool(value)); break;
    case CommonKey::SizeType: widget->setSizeType(static_cast<Widget::SizeType>(textToInt(value))); break;
    case CommonKey::PositionType:
        widget->setPositionType(static_cast<Widget::PositionType>(textToInt(value)));
        break;
    // The widget's setter takes both percents in one call, but the file gives them one by one, so
    // they wait in members until endSetBasicProperties.
    case CommonKey::SizePercentX: _sizePercentX = textToFloat(value); break;
    case CommonKey::SizePercentY: _sizePercentY = textToFloat(value); break;
    case CommonKey::PositionPercentX: _positionPercentX = textToFloat(value); break;
    case CommonKey::PositionPercentY: _positionPercentY = textToFloat(value); break;
    case CommonKey::Width: _width = textToFloat(value); break;
    case CommonKey::Height: _height = textToFloat(value); break;
    case CommonKey::Tag: widget->setTag(textToInt(value)); break;
    case CommonKey::ActionTag: widget->setActionTag(textToInt(value)); break;
    case CommonKey::TouchAble: widget->setTouchEnabled(textToBool(value)); break;
    // An empty name is stored as "default"; a node without the key keeps the widget's own name.
    case CommonKey::Name: widget->setName(value.empty() ? std::string("default") : value); break;
    case CommonKey::X: _position.x = textToFloat(value); break;
    case CommonKey::Y: _position.y = textToFloat(value); break;
    // Scale goes straight to the widget, so a binary node without it keeps the widget's scale,
    // where the JSON route writes 1.
    case CommonKey::ScaleX: widget->setScaleX(textToFloat(value)); break;
    case CommonKey::ScaleY: widget->setScaleY(textToFloat(value)); break;
    case CommonKey::Rotation: widget->setRotation(textToFloat(value)); break;
    case CommonKey::Visible: widget->setVisible(textToBool(value)); break;
    case CommonKey::ZOrder: widget->setLocalZOrder(textToInt(value)); break;
    case CommonKey::LayoutParameter: setLayoutParameterFromBinary(widget, loader, &child); break;
    }
    return true;
}

// Writes one of the four numbers and leaves the other three, so the caller keeps one rectangle
// through the walk and uses it once the children are read.
bool WidgetReader::setCapInsetFromBinary(Rect& capInsets, const std::string& key,
                                         const std::string& value) const
{
    if (key == "capInsetsX")
        capInsets.origin.x = textToFloat(value);
    else if (key == "capInsetsY")
        capInsets.origin.y = textToFloat(value);
    else if (key == "capInsetsWidth")
        capInsets.size.width = textToFloat(value);
    else if (key == "capInsetsHeight")
        capInsets.size.height = textToFloat(value);
    else
        return false;
    return true;
}

// Flips take effect at once; opacity, colour channels and anchor wait for endSetBasicProperties,
// so this must run between the begin and end calls. From white, colorG "128" alone leads to (255,
// 128, 255).
bool WidgetReader::setColorPropertyFromBinary(Widget* widget, const std::string& key, const std::string& value)
{
    if (key == "opacity")
        _opacity = textToInt(value);
    else if (key == "colorR")
        _color.r = lowByte(textToInt(value));
    else if (key == "colorG")
        _color.g = lowByte(textToInt(value));
    else if (key == "colorB")
        _color.b = lowByte(textToInt(value));
    else if (key == "flipX")
        widget->setFlippedX(textToBool(value));
    else if (key == "flipY")
        widget->setFlippedY(textToBool(value));
    else if (key == "anchorPointX")
        _originalAnchorPoint.x = textToFloat(value);
    else if (key == "anchorPointY")
        _originalAnchorPoint.y = textToFloat(value);
    else
        return false;
    return true;
}

// The type may come after the keys that depend on it, so both kinds of parameter are filled and
// one is chosen at the end. With gravity first and type 1 last, the gravity is already in linear
// when the type is read.
void WidgetReader::setLayoutParameterFromBinary(Widget* widget, CsbLoader* loader, const stExpCsbNode* node)
{
    auto* linear = ui::LinearLayoutParameter::create();
    auto* relative = ui::RelativeLayoutParameter::create();
    ui::Margin margin;
    // Stays -1 when the node names no type; neither branch at the end matches and the widget keeps
    // its parameter.
    int type = -1;
    forEachCsbChild(loader, node,
                    [&](const stExpCsbNode& child)
                    {
                        const std::string key = child.GetName(loader);
                        const std::string value = child.GetValue(loader);
                        if (key == "type")
                            type = textToInt(value);
                        else if (key == "gravity")
                            linear->setGravity(
                                static_cast<ui::LinearLayoutParameter::LinearGravity>(textToInt(value)));
                        else if (key == "relativeName")
                            relative->setRelativeName(value);
                        else if (key == "relativeToName")
                            relative->setRelativeToWidgetName(value);
                        else if (key == "align")
                            relative->setAlign(
                                static_cast<ui::RelativeLayoutParameter::RelativeAlign>(textToInt(value)));
                        else if (key == "marginLeft")
                            margin.left = textToFloat(value);
                        else if (key == "marginTop")
                            margin.top = textToFloat(value);
                        else if (key == "marginRight")
                            margin.right = textToFloat(value);
                        else if (key == "marginDown")
                            margin.bottom = textToFloat(value);
                    });
    linear->setMargin(margin);
    relative->setMargin(margin);
    if (type == 2)
        widget->setLayoutParameter(relative);
    else if (type == 1)
        widget->setLayoutParameter(linear);
}

std::string WidgetReader::getResourcePath(const rapidjson::Value& options, const std::string& key,
                                          Widget::TextureResType type)
{
    if (!has(options, key.c_str()))
        return {};
    const std::string name = stringOf(options, key.c_str());
    switch (type)
    {
    case Widget::TextureResType::LOCAL:
        return layoutImagePath(GUIReader::getInstance()->getFilePath(), name);
    case Widget::TextureResType::PLIST: return name;
    }
    // Reached when the number from the file matches neither type, as the cast to the enumeration
    // does not check it.
    return {};
}

std::string WidgetReader::getResourcePath(CsbLoader* loader, const stExpCsbNode* node,
                                          Widget::TextureResType type)
{
    const std::string name = csbChildValue(loader, node, 0);
    // A name of fewer than three bytes counts as no image: "ab" gives an empty result, "a.b" is
    // used.
    if (name.size() < 3)
        return {};
    switch (type)
    {
    case Widget::TextureResType::LOCAL:
        return layoutImagePath(GUIReader::getInstance()->getFilePath(), name);
    case Widget::TextureResType::PLIST: return name;
    }
    return {};
}

int WidgetReader::resourceTypeOf(const rapidjson::Value& options, const char* key) const
{
    return intOf(member(options, key), "resourceType");
}

int WidgetReader::resourceTypeOf(CsbLoader* loader, const stExpCsbNode* node) const
{
    return textToInt(csbChildValue(loader, node, 2));
}

// The type is stored first because the path depends on it. The key names an object inside options,
// and path is looked up in that object.
std::string WidgetReader::resourceName(const rapidjson::Value& options, const char* key, Widget::TextureResType* type)
{
    const rapidjson::Value& resource = member(options, key);
    *type = static_cast<Widget::TextureResType>(intOf(resource, "resourceType"));
    return getResourcePath(resource, "path", *type);
}

std::string WidgetReader::resourceName(CsbLoader* loader, const stExpCsbNode* node, Widget::TextureResType* type)
{
    *type = static_cast<Widget::TextureResType>(resourceTypeOf(loader, node));
    return getResourcePath(loader, node, *type);
}

} // namespace studio
