/*
 * Runs a two-state toggle built from five plain sprites held in an array indexed by the Image
 * enum. All loaders go through loadImage, which records the name and type, tints and mirrors the
 * sprite and marks it for fitting; only the box image sets the widget's texture size. When a touch
 * ends on the box, releaseUpEvent flips the state and then notifies the listener, while the
 * press-state handlers choose which sprites are visible. The sprites exist only after
 * initRenderer, so loads before it are dropped.
 */
#include "ui/CheckBox.h"

#include "sprites-text-menus/Sprite.h"
#include "ui/StretchableImage.h"

#include <algorithm>

namespace tesmo::ui
{

ObjectFactory::TInfo CheckBox::__Type("CheckBox", &CheckBox::createInstance);

namespace
{

constexpr int kImageZOrder = -1;
constexpr int kRendererTag = -1;

} // namespace

CheckBox* CheckBox::create()
{
    auto* checkBox = new CheckBox();
    if (checkBox->init())
    {
        checkBox->autorelease();
        return checkBox;
    }
    delete checkBox;
    return nullptr;
}

CheckBox* CheckBox::create(const std::string& backGround, const std::string& backGroundSelected,
                           const std::string& cross, const std::string& backGroundDisabled,
                           const std::string& frontCrossDisabled, TextureResType texType)
{
    auto* checkBox = new CheckBox();
    if (checkBox->init(backGround, backGroundSelected, cross, backGroundDisabled, frontCrossDisabled, texType))
    {
        checkBox->autorelease();
        return checkBox;
    }
    delete checkBox;
    return nullptr;
}

Ref* CheckBox::createInstance()
{
    return create();
}

CheckBox::CheckBox()
{
    // Done in the constructor so that it also holds for an object that is never initialised.
    setTouchEnabled(true);
}

CheckBox::~CheckBox() = default;

bool CheckBox::init()
{
    if (!Widget::init())
        return false;
    // _isSelected starts true, so this call is a real change and hides the cross. It has to follow
    // Widget::init, since without the sprite only the flag would change.
    setSelectedState(false);
    return true;
}

bool CheckBox::init(const std::string& backGround, const std::string& backGroundSelected, const std::string& cross,
                    const std::string& backGroundDisabled, const std::string& frontCrossDisabled,
                    TextureResType texType)
{
    if (!Widget::init())
        return false;
    setSelectedState(false);
    loadTextures(backGround, backGroundSelected, cross, backGroundDisabled, frontCrossDisabled, texType);
    return true;
}

std::string CheckBox::getDescription() const
{
    return "CheckBox";
}

void CheckBox::initRenderer()
{
    // Iterates by reference to the pointer, so that the new sprites are stored in the array
    // itself.
    for (Sprite*& renderer : _renderers)
    {
        renderer = Sprite::create();
        addProtectedChild(renderer, kImageZOrder, kRendererTag);
    }
}

// ---- Images ----

void CheckBox::loadTextures(const std::string& backGround, const std::string& backGroundSelected,
                            const std::string& cross, const std::string& backGroundDisabled,
                            const std::string& frontCrossDisabled, TextureResType texType)
{
    loadTextureBackGround(backGround, texType);
    loadTextureBackGroundSelected(backGroundSelected, texType);
    loadTextureFrontCross(cross, texType);
    loadTextureBackGroundDisabled(backGroundDisabled, texType);
    loadTextureFrontCrossDisabled(frontCrossDisabled, texType);
}

void CheckBox::loadImage(Image image, const std::string& name, TextureResType texType)
{
    Sprite* renderer = _renderers[image];
    // A script's new() runs no initialisation, so there may be nothing to load into.
    if (name.empty() || renderer == nullptr)
        return;
    // Recorded so that copySpecialProperties can load the same image into a clone.
    _fileNames[image] = name;
    _texTypes[image] = texType;
    // The false asks for plain loading, as a check box has no nine-sliced mode.
    StretchableImage::load(renderer, false, name, texType);
    updateFlippedX();
    updateFlippedY();
    renderer->setColor(getColor());
    renderer->setOpacity(getOpacity());
    // The box alone defines the texture size; the other four images are only marked for fitting.
    if (image == BACKGROUND)
        updateContentSizeWithTextureSize(renderer->getContentSize());
    _adaptDirty[image] = true;
}

void CheckBox::loadTextureBackGround(const std::string& name, TextureResType texType)
{
    loadImage(BACKGROUND, name, texType);
}

void CheckBox::loadTextureBackGroundSelected(const std::string& name, TextureResType texType)
{
    loadImage(BACKGROUND_SELECTED, name, texType);
}

void CheckBox::loadTextureFrontCross(const std::string& name, TextureResType texType)
{
    loadImage(FRONT_CROSS, name, texType);
}

void CheckBox::loadTextureBackGroundDisabled(const std::string& name, TextureResType texType)
{
    loadImage(BACKGROUND_DISABLED, name, texType);
}

void CheckBox::loadTextureFrontCrossDisabled(const std::string& name, TextureResType texType)
{
    loadImage(FRONT_CROSS_DISABLED, name, texType);
}

// ---- State ----

void CheckBox::setSelectedState(bool selected)
{
    if (selected == _isSelected)
        return;
    _isSelected = selected;
    if (_renderers[FRONT_CROSS] != nullptr)
        _renderers[FRONT_CROSS]->setVisible(_isSelected);
}

void CheckBox::addEventListener(const ccCheckBoxCallback& callback)
{
    _checkBoxEventCallback = callback;
}

void CheckBox::sendSelectionEvent(EventType type)
{
    if (_checkBoxEventCallback)
    {
        // A copy: the callback may replace itself while it runs.
        sendWidgetEvent([this, type, callback = _checkBoxEventCallback] { callback(this, type); });
    }
}

void CheckBox::releaseUpEvent()
{
    // The touch callback and the selection callback may drop the last other reference (a
    // script removing the box from its parent): the box lives until both have returned.
    retain();
    Widget::releaseUpEvent();
    // The state is read after the base call, so a change made during that call is what gets
    // flipped. Flipping before the event lets the listener see the new value in getSelectedState.
    setSelectedState(!_isSelected);
    sendSelectionEvent(_isSelected ? EventType::SELECTED : EventType::UNSELECTED);
    // May destroy the box, so nothing after this line may touch its members.
    release();
}

// ---- Press states ----

void CheckBox::showImages(bool background, bool backgroundSelected, bool backgroundDisabled, bool crossDisabled)
{
    _renderers[BACKGROUND]->setVisible(background);
    _renderers[BACKGROUND_SELECTED]->setVisible(backgroundSelected);
    _renderers[BACKGROUND_DISABLED]->setVisible(backgroundDisabled);
    _renderers[FRONT_CROSS_DISABLED]->setVisible(crossDisabled);
}

void CheckBox::onPressStateChangedToNormal()
{
    if (_renderers[BACKGROUND] == nullptr)
        return;
    showImages(true, false, false, false);
    _renderers[FRONT_CROSS]->setVisible(_isSelected);
}

void CheckBox::onPressStateChangedToPressed()
{
    if (_renderers[BACKGROUND] == nullptr)
        return;
    // The cross is not touched, so a selected box still shows it over the pressed image.
    showImages(false, true, false, false);
}

void CheckBox::onPressStateChangedToDisabled()
{
    if (_renderers[BACKGROUND] == nullptr)
        return;
    // The disabled cross takes the place of the normal one, so it appears only when the box is
    // selected, and the normal cross is hidden below.
    showImages(false, false, true, _isSelected);
    _renderers[FRONT_CROSS]->setVisible(false);
}

// ---- Size and fitting ----

Node* CheckBox::getVirtualRenderer()
{
    // The box image is returned in every state, unlike a button, whose renderer follows the press
    // state.
    return _renderers[BACKGROUND];
}

Size CheckBox::getVirtualRendererSize() const
{
    return _renderers[BACKGROUND] != nullptr ? _renderers[BACKGROUND]->getContentSize() : Size::ZERO;
}

void CheckBox::onSizeChanged()
{
    Widget::onSizeChanged();
    _adaptDirty.fill(true);
}

void CheckBox::adaptRenderers()
{
    for (int image = 0; image < IMAGE_COUNT; ++image)
    {
        Sprite* renderer = _renderers[image];
        // A missing sprite keeps its mark, so it is fitted once it exists.
        if (!_adaptDirty[image] || renderer == nullptr)
            continue;
        _adaptDirty[image] = false;
        // Scaling a sprite leaves its content size unchanged, so the size can be read from the
        // sprite at each fit and needs no stored copy.
        StretchableImage::fitToSize(renderer, false, _ignoreSize, _contentSize, renderer->getContentSize());
    }
}

// ---- Flipping ----

void CheckBox::updateFlippedX()
{
    for (Sprite* renderer : _renderers)
        StretchableImage::mirrorX(renderer, false, _flippedX);
}

void CheckBox::updateFlippedY()
{
    for (Sprite* renderer : _renderers)
        StretchableImage::mirrorY(renderer, false, _flippedY);
}

// ---- Clone ----

Widget* CheckBox::createCloneInstance()
{
    // The clone starts without images and unselected; copySpecialProperties fills in the rest.
    return CheckBox::create();
}

void CheckBox::copySpecialProperties(Widget* model)
{
    auto* checkBox = dynamic_cast<CheckBox*>(model);
    if (checkBox == nullptr)
        return;
    for (int image = 0; image < IMAGE_COUNT; ++image)
        loadImage(static_cast<Image>(image), checkBox->_fileNames[image], checkBox->_texTypes[image]);
    setSelectedState(checkBox->_isSelected);
    // The clone calls a copy of the same function, but passes itself as the first argument.
    _checkBoxEventCallback = checkBox->_checkBoxEventCallback;
}

bool CheckBox::isOwnPart(const Node* child) const
{
    // Searching the whole array means that a sprite added to the enum is covered without a change
    // here.
    return std::find(_renderers.begin(), _renderers.end(), child) != _renderers.end();
}

} // namespace tesmo::ui
