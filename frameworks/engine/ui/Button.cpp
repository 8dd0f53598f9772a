/*
 * Draws a push button from three stacked image renderers and a title label, and shows one look per
 * press state. Loading an image stores its name and type, measures, mirrors and tints it, and
 * marks it for refitting; only the normal image drives the widget's texture size. adaptRenderers
 * later fits the marked images and keeps the scales of the normal and pressed ones, which the
 * press-state handlers use as the base for their zoom. Switching nine-slicing rebuilds the image
 * renderers from the stored names, types and cap insets. initRenderer has to run first, because
 * image loads and title text are dropped while the renderers are null.
 */
#include "ui/Button.h"

#include "actions/ScaleTo.h"
#include "core/NumericConversions.h"
#include "sprites-text-menus/Label.h"
#include "ui/LabelFontName.h"
#include "ui/StretchableImage.h"

namespace tesmo::ui
{

ObjectFactory::TInfo Button::__Type("Button", &Button::createInstance);

namespace
{

// The title's order is one above the images', so it is drawn over all three of them.
constexpr int kImageZOrder = -2;
constexpr int kTitleZOrder = -1;
constexpr int kRendererTag = -1;
constexpr float kZoomDuration = 0.05f;
// Added to the fitted scale, not multiplied by it: a scale of 1.0 grows to 1.1, while 0.5 grows to
// 0.6, which is a fifth larger.
constexpr float kZoomGrowth = 0.1f;

} // namespace

Button* Button::create()
{
    auto* button = new Button();
    if (button->init())
    {
        // The autorelease pool takes over the creation reference, so a caller that keeps the
        // button must retain it or add it to a parent.
        button->autorelease();
        return button;
    }
    // The pool does not know the object yet, so a failed one is deleted directly.
    delete button;
    return nullptr;
}

Button* Button::create(const std::string& normalImage, const std::string& selectedImage,
                       const std::string& disableImage, TextureResType texType)
{
    auto* button = new Button();
    if (button->init(normalImage, selectedImage, disableImage, texType))
    {
        button->autorelease();
        return button;
    }
    delete button;
    return nullptr;
}

Ref* Button::createInstance()
{
    return create();
}

Button::Button()
{
    // Set here and not in init, so that it also holds for an object built with plain new and never
    // initialised.
    setTouchEnabled(true);
}

Button::~Button() = default;

bool Button::init()
{
    return Widget::init();
}

bool Button::init(const std::string& normalImage, const std::string& selectedImage,
                  const std::string& disableImage, TextureResType texType)
{
    if (!Widget::init())
        return false;
    // Comes after Widget::init because each load returns early while its renderer is null. An
    // empty name only skips that image; init still succeeds.
    loadTextures(normalImage, selectedImage, disableImage, texType);
    return true;
}

std::string Button::getDescription() const
{
    return "Button";
}

void Button::initRenderer()
{
    // Plain renderers match the initial _scale9Enabled of false; setScale9Enabled replaces them
    // when the mode changes.
    _buttonNormalRenderer = StretchableImage::create(false);
    _buttonClickedRenderer = StretchableImage::create(false);
    _buttonDisableRenderer = StretchableImage::create(false);
    _titleRenderer = Label::create();
    // The centred anchor lets onSizeChanged place the title by the middle of the button, and lets
    // the -1 scales used for flipping turn it in place.
    _titleRenderer->setAnchorPoint(Vec2(0.5f, 0.5f));
    addProtectedChild(_buttonNormalRenderer, kImageZOrder, kRendererTag);
    addProtectedChild(_buttonClickedRenderer, kImageZOrder, kRendererTag);
    addProtectedChild(_buttonDisableRenderer, kImageZOrder, kRendererTag);
    addProtectedChild(_titleRenderer, kTitleZOrder, kRendererTag);
}

// ---- Images ----

void Button::loadTextures(const std::string& normal, const std::string& selected, const std::string& disabled,
                          TextureResType texType)
{
    loadTextureNormal(normal, texType);
    loadTexturePressed(selected, texType);
    loadTextureDisabled(disabled, texType);
}

// The caller passes the insets it has stored, so they are applied again after each successful load
// and replacing an image keeps them.
void Button::loadInto(Node* renderer, const std::string& name, TextureResType texType, const Rect& capInsets)
{
    if (StretchableImage::load(renderer, _scale9Enabled, name, texType))
        StretchableImage::setCapInsets(renderer, _scale9Enabled, capInsets);
}

// Gives a renderer the widget's current colour and opacity. Loads use it so that a new image
// matches the widget, and the normal press state uses it to undo the grey of a nine-sliced button.
void Button::applyWidgetColour(Node* renderer)
{
    renderer->setColor(getColor());
    renderer->setOpacity(getOpacity());
}

void Button::loadTextureNormal(const std::string& normal, TextureResType texType)
{
    // A script's new() runs no initialisation, so there may be nothing to load into.
    if (normal.empty() || _buttonNormalRenderer == nullptr)
        return;
    // Name and type are kept so that setScale9Enabled can reload the image and a clone can copy
    // it.
    _normalFileName = normal;
    _normalTexType = texType;
    loadInto(_buttonNormalRenderer, normal, texType, _capInsetsNormal);
    // Measured before the widget's size is updated below; adaptRenderers later passes this size to
    // the fitting code.
    _normalTextureSize = _buttonNormalRenderer->getContentSize();
    updateFlippedX();
    updateFlippedY();
    applyWidgetColour(_buttonNormalRenderer);
    // Only the normal image does this. The pressed and disabled ones leave the widget's size alone
    // and are just marked for fitting.
    updateContentSizeWithTextureSize(_normalTextureSize);
    _normalTextureLoaded = true;
    _normalTextureAdaptDirty = true;
}

void Button::loadTexturePressed(const std::string& selected, TextureResType texType)
{
    if (selected.empty() || _buttonClickedRenderer == nullptr)
        return;
    _clickedFileName = selected;
    _pressedTexType = texType;
    loadInto(_buttonClickedRenderer, selected, texType, _capInsetsPressed);
    _pressedTextureSize = _buttonClickedRenderer->getContentSize();
    updateFlippedX();
    updateFlippedY();
    applyWidgetColour(_buttonClickedRenderer);
    // From now on the press handlers swap to the pressed image instead of altering the normal one.
    _pressedTextureLoaded = true;
    _pressedTextureAdaptDirty = true;
}

void Button::loadTextureDisabled(const std::string& disabled, TextureResType texType)
{
    if (disabled.empty() || _buttonDisableRenderer == nullptr)
        return;
    _disabledFileName = disabled;
    _disabledTexType = texType;
    loadInto(_buttonDisableRenderer, disabled, texType, _capInsetsDisabled);
    _disabledTextureSize = _buttonDisableRenderer->getContentSize();
    updateFlippedX();
    updateFlippedY();
    applyWidgetColour(_buttonDisableRenderer);
    _disabledTextureLoaded = true;
    _disabledTextureAdaptDirty = true;
}

void Button::setScale9Enabled(bool enabled)
{
    if (enabled == _scale9Enabled)
        return;
    // Until a style is set again, getVirtualRenderer returns null for a bright button. The
    // setBright call at the end runs once the new renderers are in place.
    _brightStyle = BrightStyle::NONE;
    _scale9Enabled = enabled;
    if (_buttonNormalRenderer == nullptr)
        return;
    removePart(_buttonNormalRenderer);
    removePart(_buttonClickedRenderer);
    removePart(_buttonDisableRenderer);
    // All three are replaced before the first load, because each load mirrors all three through
    // updateFlippedX and updateFlippedY and must not meet a removed renderer.
    _buttonNormalRenderer = StretchableImage::create(_scale9Enabled);
    _buttonClickedRenderer = StretchableImage::create(_scale9Enabled);
    _buttonDisableRenderer = StretchableImage::create(_scale9Enabled);
    // The stored name is passed by reference and assigned to itself inside, which std::string
    // allows. An empty name returns early and leaves its renderer without an image.
    loadTextureNormal(_normalFileName, _normalTexType);
    loadTexturePressed(_clickedFileName, _pressedTexType);
    loadTextureDisabled(_disabledFileName, _disabledTexType);
    addProtectedChild(_buttonNormalRenderer, kImageZOrder, kRendererTag);
    addProtectedChild(_buttonClickedRenderer, kImageZOrder, kRendererTag);
    addProtectedChild(_buttonDisableRenderer, kImageZOrder, kRendererTag);
    StretchableImage::followNineSlicing(*this, _scale9Enabled, _prevIgnoreSize);
    // The loads applied insets only where an image was loaded; these calls cover the skipped
    // renderers too.
    setCapInsetsNormalRenderer(_capInsetsNormal);
    setCapInsetsPressedRenderer(_capInsetsPressed);
    setCapInsetsDisabledRenderer(_capInsetsDisabled);
    setBright(_bright);
}

void Button::ignoreContentAdaptWithSize(bool ignore)
{
    StretchableImage::ignoreContentAdaptWithSize(*this, _scale9Enabled, ignore, _prevIgnoreSize);
}

void Button::setCapInsets(const Rect& capInsets)
{
    setCapInsetsNormalRenderer(capInsets);
    setCapInsetsPressedRenderer(capInsets);
    setCapInsetsDisabledRenderer(capInsets);
}

void Button::setCapInsetsNormalRenderer(const Rect& capInsets)
{
    // Stored as well as applied, so that later loads and mode changes can use the same insets.
    _capInsetsNormal = capInsets;
    StretchableImage::setCapInsets(_buttonNormalRenderer, _scale9Enabled, capInsets);
}

void Button::setCapInsetsPressedRenderer(const Rect& capInsets)
{
    _capInsetsPressed = capInsets;
    StretchableImage::setCapInsets(_buttonClickedRenderer, _scale9Enabled, capInsets);
}

void Button::setCapInsetsDisabledRenderer(const Rect& capInsets)
{
    _capInsetsDisabled = capInsets;
    StretchableImage::setCapInsets(_buttonDisableRenderer, _scale9Enabled, capInsets);
}

// ---- Press states ----

void Button::onPressStateChangedToNormal()
{
    // The image renderers are created and replaced together, so testing one covers the other two.
    if (_buttonNormalRenderer == nullptr)
        return;
    _buttonNormalRenderer->setVisible(true);
    _buttonClickedRenderer->setVisible(false);
    _buttonDisableRenderer->setVisible(false);
    if (_pressedTextureLoaded)
    {
        if (_pressedActionEnabled)
        {
            _buttonNormalRenderer->stopAllActions();
            _buttonClickedRenderer->stopAllActions();
            // A press left the normal image at the enlarged scale, so it now shrinks smoothly, for
            // example from 1.1 to 1.0, while the hidden pressed image snaps back at once.
            _buttonNormalRenderer->runAction(
                ScaleTo::create(kZoomDuration, _normalTextureScaleXInSize, _normalTextureScaleYInSize));
            _buttonClickedRenderer->setScale(_pressedTextureScaleXInSize, _pressedTextureScaleYInSize);
        }
        return;
    }
    if (_scale9Enabled)
    {
        // A nine-sliced button without a pressed image shows a press by colour and not by scale,
        // so colour is what has to be restored.
        applyWidgetColour(_buttonNormalRenderer);
        applyWidgetColour(_buttonClickedRenderer);
        applyWidgetColour(_buttonDisableRenderer);
    }
    else
    {
        _buttonNormalRenderer->stopAllActions();
        _buttonNormalRenderer->setScale(_normalTextureScaleXInSize, _normalTextureScaleYInSize);
    }
}

void Button::onPressStateChangedToPressed()
{
    if (_buttonNormalRenderer == nullptr)
        return;
    if (_pressedTextureLoaded)
    {
        _buttonNormalRenderer->setVisible(false);
        _buttonClickedRenderer->setVisible(true);
        _buttonDisableRenderer->setVisible(false);
        if (_pressedActionEnabled)
        {
            _buttonNormalRenderer->stopAllActions();
            _buttonClickedRenderer->stopAllActions();
            _buttonClickedRenderer->runAction(ScaleTo::create(kZoomDuration,
                                                              _pressedTextureScaleXInSize + kZoomGrowth,
                                                              _pressedTextureScaleYInSize + kZoomGrowth));
            // The hidden normal image jumps to the final size of the zoom, which gives the
            // shrinking in onPressStateChangedToNormal its starting point. With a fitted pressed
            // scale of 1.0 both images end at 1.1.
            _buttonNormalRenderer->setScale(_pressedTextureScaleXInSize + kZoomGrowth,
                                            _pressedTextureScaleYInSize + kZoomGrowth);
        }
        return;
    }
    // No pressed image has been loaded, so the normal image stays visible and has to show the
    // press itself.
    _buttonNormalRenderer->setVisible(true);
    _buttonClickedRenderer->setVisible(true);
    _buttonDisableRenderer->setVisible(false);
    if (_scale9Enabled)
    {
        _buttonNormalRenderer->setColor(Color3B::GRAY);
    }
    else
    {
        _buttonNormalRenderer->stopAllActions();
        // Set directly, without animation: fitted scales of 1.0 and 0.5 become 1.1 and 0.6.
        _buttonNormalRenderer->setScale(_normalTextureScaleXInSize + kZoomGrowth,
                                        _normalTextureScaleYInSize + kZoomGrowth);
    }
}

void Button::onPressStateChangedToDisabled()
{
    if (_buttonNormalRenderer == nullptr)
        return;
    _buttonNormalRenderer->setVisible(false);
    _buttonClickedRenderer->setVisible(false);
    _buttonDisableRenderer->setVisible(true);
    // Writes the fitted scales over any growth that a press set directly.
    _buttonNormalRenderer->setScale(_normalTextureScaleXInSize, _normalTextureScaleYInSize);
    _buttonClickedRenderer->setScale(_pressedTextureScaleXInSize, _pressedTextureScaleYInSize);
}

// ---- Size and fitting ----

void Button::onSizeChanged()
{
    Widget::onSizeChanged();
    // The title may not exist yet. With its centred anchor, a button of 200 by 80 puts it at (100,
    // 40).
    if (_titleRenderer != nullptr)
        _titleRenderer->setPosition(Vec2(_contentSize.width / 2.0f, _contentSize.height / 2.0f));
    // This only marks the images. adaptRenderers does the fitting and clears the marks, so several
    // size changes before it runs cost one fit.
    _normalTextureAdaptDirty = true;
    _pressedTextureAdaptDirty = true;
    _disabledTextureAdaptDirty = true;
}

// When fitToSize returns no scale, the stored values stay as they were. Both pointers must be
// given or both left out, as only storedScaleX is tested.
void Button::fitRenderer(Node* renderer, const Size& textureSize, float* storedScaleX, float* storedScaleY)
{
    const std::optional<Vec2> scale =
        StretchableImage::fitToSize(renderer, _scale9Enabled, _ignoreSize, _contentSize, textureSize);
    if (scale.has_value() && storedScaleX != nullptr)
    {
        *storedScaleX = scale->x;
        *storedScaleY = scale->y;
    }
}

void Button::adaptRenderers()
{
    if (_buttonNormalRenderer == nullptr)
        return;
    if (_normalTextureAdaptDirty)
    {
        fitRenderer(_buttonNormalRenderer, _normalTextureSize, &_normalTextureScaleXInSize,
                    &_normalTextureScaleYInSize);
        _normalTextureAdaptDirty = false;
    }
    if (_pressedTextureAdaptDirty)
    {
        fitRenderer(_buttonClickedRenderer, _pressedTextureSize, &_pressedTextureScaleXInSize,
                    &_pressedTextureScaleYInSize);
        _pressedTextureAdaptDirty = false;
    }
    if (_disabledTextureAdaptDirty)
    {
        // No press handler rescales the disabled image, so its scale need not be kept.
        fitRenderer(_buttonDisableRenderer, _disabledTextureSize, nullptr, nullptr);
        _disabledTextureAdaptDirty = false;
    }
}

Node* Button::getVirtualRenderer()
{
    // Being disabled takes precedence over whatever style is set.
    if (!_bright)
        return _buttonDisableRenderer;
    switch (_brightStyle)
    {
    case BrightStyle::NORMAL:
        return _buttonNormalRenderer;
    case BrightStyle::HIGHLIGHT:
        return _buttonClickedRenderer;
    default:
        return nullptr;
    }
}

// Gives the normal image's size in every state, even when getVirtualRenderer returns another
// image.
Size Button::getVirtualRendererSize() const
{
    return _normalTextureSize;
}

// ---- Flipping ----

void Button::updateFlippedX()
{
    // initRenderer creates the title last, so a title that exists means the images do too.
    if (_titleRenderer == nullptr)
        return;
    // Mirroring is done through the sign, so any other horizontal scale on the title is
    // overwritten with 1 or -1 at each load or flip.
    _titleRenderer->setScaleX(_flippedX ? -1.0f : 1.0f);
    for (Node* renderer : {_buttonNormalRenderer, _buttonClickedRenderer, _buttonDisableRenderer})
        StretchableImage::mirrorX(renderer, _scale9Enabled, _flippedX);
}

void Button::updateFlippedY()
{
    if (_titleRenderer == nullptr)
        return;
    _titleRenderer->setScaleY(_flippedY ? -1.0f : 1.0f);
    for (Node* renderer : {_buttonNormalRenderer, _buttonClickedRenderer, _buttonDisableRenderer})
        StretchableImage::mirrorY(renderer, _scale9Enabled, _flippedY);
}

// ---- Title ----

void Button::setTitleText(const std::string& text)
{
    if (_titleRenderer != nullptr)
        _titleRenderer->setString(text);
}

std::string Button::getTitleText() const
{
    return _titleRenderer != nullptr ? _titleRenderer->getString() : std::string();
}

void Button::setTitleColor(const Color3B& color)
{
    if (_titleRenderer != nullptr)
        _titleRenderer->setColor(color);
}

Color3B Button::getTitleColor() const
{
    return _titleRenderer != nullptr ? _titleRenderer->getColor() : Color3B::WHITE;
}

void Button::setTitleFontSize(float size)
{
    // Kept as an integer only after clamping: NaN gives 0, huge sizes saturate.
    _titleFontSize = truncateToInt(size);
    // The size is already stored, so getTitleFontSize reports it even without a label.
    if (_titleRenderer == nullptr)
        return;
    if (_titleUsesFontFile)
    {
        // Starts from the label's current configuration so that only the size changes.
        TTFConfig config = _titleRenderer->getTTFConfig();
        config.fontSize = _titleFontSize;
        _titleRenderer->setTTFConfigOrKeep(config);
    }
    else
    {
        // The label refuses sizes it cannot draw, NaN included, with a log line.
        _titleRenderer->setSystemFontSize(size);
    }
}

void Button::setTitleFontName(const std::string& fontName)
{
    if (_titleRenderer != nullptr)
    {
        // The result selects the branch that setTitleFontSize takes later. The stored size is
        // passed along with the new font.
        _titleUsesFontFile = setLabelFontName(_titleRenderer, fontName, _titleFontSize);
    }
    _titleFontName = fontName;
}

// ---- Clone ----

Widget* Button::createCloneInstance()
{
    return Button::create();
}

void Button::copySpecialProperties(Widget* model)
{
    // A null model or one of another type gives null here, and nothing is copied.
    auto* button = dynamic_cast<Button*>(model);
    if (button == nullptr)
        return;
    // Comes first so that the images below load into renderers of the right kind; called later, it
    // would rebuild them and load them again.
    setScale9Enabled(button->_scale9Enabled);
    // Switching nine-slicing on remembers the clone's own setting; switching it off later must
    // restore the model's, as it would on the model.
    _prevIgnoreSize = button->_prevIgnoreSize;
    loadTextureNormal(button->_normalFileName, button->_normalTexType);
    loadTexturePressed(button->_clickedFileName, button->_pressedTexType);
    loadTextureDisabled(button->_disabledFileName, button->_disabledTexType);
    // The loads above used the clone's own insets; these calls store and apply the model's.
    setCapInsetsNormalRenderer(button->_capInsetsNormal);
    setCapInsetsPressedRenderer(button->_capInsetsPressed);
    setCapInsetsDisabledRenderer(button->_capInsetsDisabled);
    setTitleText(button->getTitleText());
    // The name goes before the size, because setTitleFontSize depends on the _titleUsesFontFile
    // value that setTitleFontName sets.
    setTitleFontName(button->getTitleFontName());
    setTitleFontSize(button->getTitleFontSize());
    setTitleColor(button->getTitleColor());
    setPressedActionEnabled(button->_pressedActionEnabled);
}

bool Button::isOwnPart(const Node* child) const
{
    // Compares addresses with the parts that initRenderer adds; a new part has to be listed here
    // as well.
    return child == _buttonNormalRenderer || child == _buttonClickedRenderer || child == _buttonDisableRenderer ||
           child == _titleRenderer;
}

} // namespace tesmo::ui
