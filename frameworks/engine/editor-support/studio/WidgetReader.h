#pragma once

#include "core/Colors.h"
#include "core/ObjectFactory.h"
#include "core/Ref.h"
#include "core/math/Rect.h"
#include "core/math/Vec2.h"
#include "editor-support/studio/CsbChildren.h"
#include "editor-support/studio/WidgetReaderProtocol.h"
#include "ui/Widget.h"

#include <functional>
#include <string>

namespace studio
{

// Applies the properties every widget shares, from a JSON layout node or a binary one, and the
// base of the readers of the widget classes. A binary pass gathers position, size, percents,
// colour, opacity and anchor point while it walks the node and applies them together at its end
// (beginSetBasicProperties ... endSetBasicProperties). Readers are shared singletons made on
// first use; main thread only.
class WidgetReader : public tesmo::Ref, public WidgetReaderProtocol
{
public:
    static WidgetReader* getInstance();
    static tesmo::Ref* createInstance();

    void setPropsFromJsonDictionary(tesmo::ui::Widget* widget, const rapidjson::Value& options) override;
    virtual void setColorPropsFromJsonDictionary(tesmo::ui::Widget* widget, const rapidjson::Value& options);
    void setPropsFromBinary(tesmo::ui::Widget* widget, CsbLoader* loader,
                            const stExpCsbNode* options) override;

    // Binary value texts to values: saturating atoi, "1" alone is true, a float (a text that is
    // no finite number reads as 0).
    std::function<int(const std::string&)> textToInt;
    std::function<bool(const std::string&)> textToBool;
    std::function<float(const std::string&)> textToFloat;

    static tesmo::ObjectFactory::TInfo __Type;

protected:
    WidgetReader();

    // The name to load for the resource member key ({"resourceType", "path"}): a local file gets
    // the GUIReader's file path in front, a sprite frame stays bare, another type gives "".
    std::string getResourcePath(const rapidjson::Value& options, const std::string& key,
                                tesmo::ui::Widget::TextureResType type);
    // The same for a binary resource node, whose first child holds the name.
    std::string getResourcePath(CsbLoader* loader, const stExpCsbNode* node,
                                tesmo::ui::Widget::TextureResType type);
    // The resource type of a JSON resource member and of a binary resource node (its third child).
    int resourceTypeOf(const rapidjson::Value& options, const char* key) const;
    int resourceTypeOf(CsbLoader* loader, const stExpCsbNode* node) const;
    // Both at once, as the widgets' load operations take them.
    std::string resourceName(const rapidjson::Value& options, const char* key,
                             tesmo::ui::Widget::TextureResType* type);
    std::string resourceName(CsbLoader* loader, const stExpCsbNode* node,
                             tesmo::ui::Widget::TextureResType* type);

    // Loads the image a JSON resource member names through one of the widget's load operations.
    template <typename Target, typename Load>
    void loadResource(Target* widget, Load load, const rapidjson::Value& options, const char* key)
    {
        tesmo::ui::Widget::TextureResType type;
        const std::string name = resourceName(options, key, &type);
        (widget->*load)(name, type);
    }
    // The same for a binary resource node.
    template <typename Target, typename Load>
    void loadResource(Target* widget, Load load, CsbLoader* loader, const stExpCsbNode* node)
    {
        tesmo::ui::Widget::TextureResType type;
        const std::string name = resourceName(loader, node, &type);
        (widget->*load)(name, type);
    }

    // A binary cap-insets key ("capInsetsX", "capInsetsY", "capInsetsWidth", "capInsetsHeight") into
    // the insets; false for any other key.
    bool setCapInsetFromBinary(tesmo::Rect& capInsets, const std::string& key,
                               const std::string& value) const;

    void beginSetBasicProperties(tesmo::ui::Widget* widget);
    void endSetBasicProperties(tesmo::ui::Widget* widget);

    // One child of a binary pass: the common keys, then the colour keys. True when handled.
    bool setBasicPropertyFromBinary(tesmo::ui::Widget* widget, CsbLoader* loader, const stExpCsbNode& child);
    bool setColorPropertyFromBinary(tesmo::ui::Widget* widget, const std::string& key, const std::string& value);

    // One walk of a binary pass over the options node: each child is tried against the common
    // keys, then the colour keys, and otherwise handed to ownKey(child, key, value).
    template <typename OwnKey>
    void walkBinaryOptions(tesmo::ui::Widget* widget, CsbLoader* loader, const stExpCsbNode* options,
                           OwnKey&& ownKey)
    {
        forEachCsbChild(loader, options,
                        [&](const stExpCsbNode& child)
                        {
                            if (setBasicPropertyFromBinary(widget, loader, child))
                                return;
                            const std::string key = child.GetName(loader);
                            const std::string value = child.GetValue(loader);
                            if (!setColorPropertyFromBinary(widget, key, value))
                                ownKey(child, key, value);
                        });
    }

    // A text a widget will lay out, or nothing once the document has laid out all it may.
    static std::string laidOutText(CsbLoader* loader, const std::string& value);

    // The binary layout parameter node.
    void setLayoutParameterFromBinary(tesmo::ui::Widget* widget, CsbLoader* loader, const stExpCsbNode* node);
    void setLayoutParameterFromJson(tesmo::ui::Widget* widget, const rapidjson::Value& options);

    float _sizePercentX = 0.0f;
    float _sizePercentY = 0.0f;
    float _positionPercentX = 0.0f;
    float _positionPercentY = 0.0f;
    float _width = 0.0f;
    float _height = 0.0f;
    tesmo::Color3B _color{0, 0, 0};
    int _opacity = 255;
    tesmo::Vec2 _position;
    bool _isAdaptScreen = false;
    tesmo::Vec2 _originalAnchorPoint;
};

} // namespace studio
