/*
 * Declares the push button widget: loading its images, styling its title and choosing its pressed
 * look, on top of what it inherits from Widget. The image and font setters record their values in
 * protected fields besides passing them to the renderers, so that the images can be rebuilt and
 * the button cloned. The image renderers are held as plain Node pointers because the kind of
 * object behind them depends on nine-slicing.
 */
#pragma once

#include "core/ObjectFactory.h"
#include "ui/Widget.h"

#include <string>

namespace tesmo
{
class Label;
} // namespace tesmo

namespace tesmo::ui
{

// A push button: normal, pressed and disabled images (plain or nine-sliced) under a
// title. Without a pressed image the normal one grows (plain) or greys (nine-sliced)
// while pressed. An ended touch is a click.
// The optional pressed zoom is a 0.05 s ScaleTo. The title size is kept as a whole number after
// clamping (NaN gives 0).
class Button : public Widget
{
public:
    static Button* create();
    // An empty name means that the image is left out; it is not an error.
    static Button* create(const std::string& normalImage, const std::string& selectedImage = "",
                          const std::string& disableImage = "", TextureResType texType = TextureResType::LOCAL);
    static Ref* createInstance();
    static ObjectFactory::TInfo __Type;

    Button();
    ~Button() override;

    bool init() override;
    virtual bool init(const std::string& normalImage, const std::string& selectedImage,
                      const std::string& disableImage, TextureResType texType);
    std::string getDescription() const override;

    // ---- Images ----
    void loadTextures(const std::string& normal, const std::string& selected, const std::string& disabled,
                      TextureResType texType = TextureResType::LOCAL);
    void loadTextureNormal(const std::string& normal, TextureResType texType = TextureResType::LOCAL);
    void loadTexturePressed(const std::string& selected, TextureResType texType = TextureResType::LOCAL);
    void loadTextureDisabled(const std::string& disabled, TextureResType texType = TextureResType::LOCAL);
    // A change replaces the image renderers, so pointers obtained from the renderer getters below
    // must be fetched again afterwards.
    virtual void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    // Gives all three images the same rectangle; the setters below change one each.
    void setCapInsets(const Rect& capInsets);
    void setCapInsetsNormalRenderer(const Rect& capInsets);
    const Rect& getCapInsetsNormalRenderer() const { return _capInsetsNormal; }
    void setCapInsetsPressedRenderer(const Rect& capInsets);
    const Rect& getCapInsetsPressedRenderer() const { return _capInsetsPressed; }
    void setCapInsetsDisabledRenderer(const Rect& capInsets);
    const Rect& getCapInsetsDisabledRenderer() const { return _capInsetsDisabled; }
    // Read at the next press-state change, and has an effect only once a pressed image has been
    // loaded.
    void setPressedActionEnabled(bool enabled) { _pressedActionEnabled = enabled; }
    bool isPressedActionEnabled() const { return _pressedActionEnabled; }

    // ---- Title ----
    void setTitleText(const std::string& text);
    std::string getTitleText() const;
    void setTitleColor(const Color3B& color);
    Color3B getTitleColor() const;
    void setTitleFontSize(float size);
    // Converts the stored whole number back, so a fraction passed to setTitleFontSize is not
    // returned.
    float getTitleFontSize() const { return static_cast<float>(_titleFontSize); }
    void setTitleFontName(const std::string& fontName);
    const std::string& getTitleFontName() const { return _titleFontName; }
    // Null until initRenderer has run.
    Label* getTitleRenderer() const { return _titleRenderer; }

    // ---- Renderers, for readers and tests ----
    Node* getNormalRenderer() const { return _buttonNormalRenderer; }
    Node* getPressedRenderer() const { return _buttonClickedRenderer; }
    Node* getDisabledRenderer() const { return _buttonDisableRenderer; }
    // The size measured when the normal image was last loaded, not the size it is drawn at.
    const Size& getNormalTextureSize() const { return _normalTextureSize; }

    void ignoreContentAdaptWithSize(bool ignore) override;
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;

protected:
    bool isOwnPart(const Node* child) const override;
    void onSizeChanged() override;
    void initRenderer() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    void updateFlippedX() override;
    void updateFlippedY() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    // Null until initRenderer runs. The three are created and replaced together, so the methods
    // test one on behalf of all.
    Node* _buttonNormalRenderer = nullptr;
    Node* _buttonClickedRenderer = nullptr;
    Node* _buttonDisableRenderer = nullptr;
    Label* _titleRenderer = nullptr;
    // The last non-empty names given to the loaders, kept for reloading after a nine-slicing
    // change and for cloning.
    std::string _normalFileName;
    std::string _clickedFileName;
    std::string _disabledFileName;
    // The ignore-size setting to restore when nine-slicing is switched off; cloning copies it from
    // the model separately.
    bool _prevIgnoreSize = true;
    bool _scale9Enabled = false;
    Rect _capInsetsNormal;
    Rect _capInsetsPressed;
    Rect _capInsetsDisabled;
    TextureResType _normalTexType = TextureResType::LOCAL;
    TextureResType _pressedTexType = TextureResType::LOCAL;
    TextureResType _disabledTexType = TextureResType::LOCAL;
    Size _normalTextureSize;
    Size _pressedTextureSize;
    Size _disabledTextureSize;
    bool _pressedActionEnabled = false;
    // Fitted scales without the press growth. fitRenderer writes them and the press handlers read
    // them; they stay at 1 until a fit yields a scale.
    float _normalTextureScaleXInSize = 1.0f;
    float _normalTextureScaleYInSize = 1.0f;
    float _pressedTextureScaleXInSize = 1.0f;
    float _pressedTextureScaleYInSize = 1.0f;
    bool _normalTextureLoaded = false;
    // Decides whether a press swaps images or alters the normal one.
    bool _pressedTextureLoaded = false;
    bool _disabledTextureLoaded = false;
    // These start true so that the first adaptRenderers call with renderers present fits every
    // image.
    bool _normalTextureAdaptDirty = true;
    bool _pressedTextureAdaptDirty = true;
    bool _disabledTextureAdaptDirty = true;
    std::string _titleFontName = "Thonburi";
    int _titleFontSize = 10;
    // Set by setTitleFontName. It tells setTitleFontSize whether to edit the label's TTF
    // configuration or its system font size.
    bool _titleUsesFontFile = false;

private:
    void loadInto(Node* renderer, const std::string& name, TextureResType texType, const Rect& capInsets);
    // Pass both scale pointers, or null for both when the scale need not be remembered.
    void fitRenderer(Node* renderer, const Size& textureSize, float* storedScaleX, float* storedScaleY);
    void applyWidgetColour(Node* renderer);
};

} // namespace tesmo::ui
