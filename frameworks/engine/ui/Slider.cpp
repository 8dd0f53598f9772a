/*
 * Shows a percentage as a ball and a partly shown bar, and lets a drag on the ball change it.
 * Image loads and size changes mostly just set dirty flags; adaptRenderers later fits the bar,
 * then the progress bar, and each fit ends in setPercent, which places the ball and trims the
 * progress image. Touches run the other way: a point becomes a percentage, goes through the same
 * setPercent and is then reported to the listener. _scale9Enabled decides how both bar images are
 * cast, so the flag and the kind of image created must change together.
 */
#include "ui/Slider.h"

#include "actions/StrongHolds.h"
#include "core/Touch.h"
#include "sprites-text-menus/Sprite.h"
#include "ui/StretchableImage.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tesmo::ui
{

namespace
{

// The ball's higher order puts it in front of both bars.
constexpr int kBarZOrder = -2;
constexpr int kBallZOrder = -1;

// The ball images are held beside the children: a script may take one off the plain node that
// shows it, and then one holding the slider (as its user object, say) would keep both alive.
void appendBallsHeld(const Ref* holder, std::vector<const Ref*>& held)
{
    // Holders of other types fail the cast and add nothing.
    if (const auto* slider = dynamic_cast<const Slider*>(holder))
        slider->appendBalls(held);
}

// The constant exists for its initializer, which registers the function during static
// initialization; its value is not read.
[[maybe_unused]] const bool kBallsHeldNamed = StrongHolds::addHolderKind(&appendBallsHeld);

} // namespace

ObjectFactory::TInfo Slider::__Type("Slider", &Slider::createInstance);

// Hands back an autoreleased slider, so a caller that wants to keep it must retain it or add it to
// a parent. If init fails, the object is deleted and the result is null.
Slider* Slider::create()
{
    auto* slider = new Slider();
    if (slider->init())
    {
        slider->autorelease();
        return slider;
    }
    delete slider;
    return nullptr;
}

Ref* Slider::createInstance()
{
    return create();
}

Slider::Slider()
{
    setTouchEnabled(true);
}

Slider::~Slider()
{
    // Undoes the hold taken in initRenderer. The note is withdrawn before the release because the
    // release may free the ball. The pointers are null if initRenderer has not run.
    for (Sprite* ball : {_slidBallNormalRenderer, _slidBallPressedRenderer, _slidBallDisabledRenderer})
    {
        if (ball != nullptr)
        {
            StrongHolds::noteHeldOutsideChildren(ball, nullptr);
            ball->release();
        }
    }
}

bool Slider::init()
{
    return Widget::init();
}

std::string Slider::getDescription() const
{
    return "Slider";
}

void Slider::initRenderer()
{
    // Both bars start as plain sprites to match the default of _scale9Enabled; the later casts
    // rely on that match.
    _barRenderer = StretchableImage::create(false);
    _progressBarRenderer = StretchableImage::create(false);
    // Anchored at the middle of its left edge, the progress bar keeps its left end in place while
    // its width follows the percentage.
    _progressBarRenderer->setAnchorPoint(Vec2(0.0f, 0.5f));
    addBarRenderers();

    _slidBallNormalRenderer = Sprite::create();
    _slidBallPressedRenderer = Sprite::create();
    _slidBallPressedRenderer->setVisible(false);
    _slidBallDisabledRenderer = Sprite::create();
    _slidBallDisabledRenderer->setVisible(false);
    // The ball images are children of a plain node a script can reach and empty; the slider
    // holds them itself, so that they are only ever taken off, never freed under it.
    for (Sprite* ball : {_slidBallNormalRenderer, _slidBallPressedRenderer, _slidBallDisabledRenderer})
    {
        ball->retain();
        ball->markLinked();
        StrongHolds::noteHeldOutsideChildren(nullptr, ball);
    }
    _slidBallRenderer = Node::create();
    _slidBallRenderer->addChild(_slidBallNormalRenderer);
    _slidBallRenderer->addChild(_slidBallPressedRenderer);
    _slidBallRenderer->addChild(_slidBallDisabledRenderer);
    addProtectedChild(_slidBallRenderer, kBallZOrder, -1);
}

// Both bars share one z order, so the order of adding matters: the progress bar comes second to
// lie over the bar. setScale9Enabled uses this again after it has replaced them.
void Slider::addBarRenderers()
{
    addProtectedChild(_barRenderer, kBarZOrder, -1);
    addProtectedChild(_progressBarRenderer, kBarZOrder, -1);
}

// ---- Images ----

void Slider::loadBarTexture(const std::string& fileName, TextureResType texType)
{
    // An empty name keeps the present image. setScale9Enabled relies on this when it reloads a bar
    // that has not been given a file yet.
    if (fileName.empty() || _barRenderer == nullptr)
        return;
    // The name and kind are kept so that setScale9Enabled can load the file into a new image and a
    // clone can load it for itself.
    _textureFile = fileName;
    _barTexType = texType;
    StretchableImage::load(_barRenderer, _scale9Enabled, fileName, texType);
    _barRenderer->setColor(getColor());
    _barRenderer->setOpacity(getOpacity());
    _barRendererAdaptDirty = true;
    // The progress bar is fitted to the slider's size, which a new bar image may change, so it is
    // marked too.
    _progressBarRendererDirty = true;
    updateContentSizeWithTextureSize(_barRenderer->getContentSize());
}

void Slider::loadProgressBarTexture(const std::string& fileName, TextureResType texType)
{
    if (fileName.empty() || _progressBarRenderer == nullptr)
        return;
    _progressBarTextureFile = fileName;
    _progressBarTexType = texType;
    StretchableImage::load(_progressBarRenderer, _scale9Enabled, fileName, texType);
    _progressBarRenderer->setColor(getColor());
    _progressBarRenderer->setOpacity(getOpacity());
    _progressBarRenderer->setAnchorPoint(Vec2(0.0f, 0.5f));
    // The full size is stored here because setPercent later crops the sprite. Scales and crops are
    // worked out from this stored size, not from what is left of the image after a crop.
    _progressBarTextureSize = _progressBarRenderer->getContentSize();
    _progressBarRendererDirty = true;
}

void Slider::loadSlidBallTextures(const std::string& normal, const std::string& pressed,
                                  const std::string& disabled, TextureResType texType)
{
    // Each name is checked by itself, so an empty one leaves that ball image alone while the
    // others load.
    loadSlidBallTextureNormal(normal, texType);
    loadSlidBallTexturePressed(pressed, texType);
    loadSlidBallTextureDisabled(disabled, texType);
}

void Slider::loadSlidBallTextureNormal(const std::string& normal, TextureResType texType)
{
    if (normal.empty() || _slidBallNormalRenderer == nullptr)
        return;
    _slidBallNormalTextureFile = normal;
    _ballNTexType = texType;
    loadBallSprite(_slidBallNormalRenderer, normal, texType);
}

void Slider::loadSlidBallTexturePressed(const std::string& pressed, TextureResType texType)
{
    if (pressed.empty() || _slidBallPressedRenderer == nullptr)
        return;
    _slidBallPressedTextureFile = pressed;
    _ballPTexType = texType;
    loadBallSprite(_slidBallPressedRenderer, pressed, texType);
}

void Slider::loadSlidBallTextureDisabled(const std::string& disabled, TextureResType texType)
{
    if (disabled.empty() || _slidBallDisabledRenderer == nullptr)
        return;
    _slidBallDisabledTextureFile = disabled;
    _ballDTexType = texType;
    loadBallSprite(_slidBallDisabledRenderer, disabled, texType);
}

void Slider::loadBallSprite(Sprite* sprite, const std::string& fileName, TextureResType texType)
{
    // Balls are created as plain sprites and stay so whatever _scale9Enabled says, hence the fixed
    // false.
    StretchableImage::load(sprite, false, fileName, texType);
    sprite->setColor(getColor());
    sprite->setOpacity(getOpacity());
}

// ---- Nine-slicing ----

void Slider::setScale9Enabled(bool enabled)
{
    // Besides saving work, this return protects _prevIgnoreSize: running the switch to on twice
    // would store the already cleared ignore setting as the one to restore.
    if (_scale9Enabled == enabled)
        return;
    // The flag changes before anything else, because the loads below cast the new images by it and
    // ignoreContentAdaptWithSize consults it when followNineSlicing calls back.
    _scale9Enabled = enabled;
    if (_barRenderer != nullptr)
    {
        // A sprite cannot become a nine-sliced image in place, so both bars are removed, created
        // anew and loaded from the remembered files. The balls stay as they are.
        removePart(_barRenderer);
        removePart(_progressBarRenderer);
        _barRenderer = StretchableImage::create(_scale9Enabled);
        _progressBarRenderer = StretchableImage::create(_scale9Enabled);
        _progressBarRenderer->setAnchorPoint(Vec2(0.0f, 0.5f));
        loadBarTexture(_textureFile, _barTexType);
        loadProgressBarTexture(_progressBarTextureFile, _progressBarTexType);
        addBarRenderers();
    }
    StretchableImage::followNineSlicing(*this, _scale9Enabled, _prevIgnoreSize);
    // The new images know nothing of the earlier insets, so the stored ones are applied again.
    // With nine-slicing off these calls only store the values.
    setCapInsetsBarRenderer(_capInsetsBarRenderer);
    setCapInsetProgressBarRebderer(_capInsetsProgressBarRenderer);
}

void Slider::ignoreContentAdaptWithSize(bool ignore)
{
    StretchableImage::ignoreContentAdaptWithSize(*this, _scale9Enabled, ignore, _prevIgnoreSize);
}

void Slider::setCapInsets(const Rect& capInsets)
{
    setCapInsetsBarRenderer(capInsets);
    setCapInsetProgressBarRebderer(capInsets);
}

void Slider::setCapInsetsBarRenderer(const Rect& capInsets)
{
    // Stored even while nine-slicing is off, so that insets set early take effect once it is
    // switched on.
    _capInsetsBarRenderer = capInsets;
    StretchableImage::setCapInsets(_barRenderer, _scale9Enabled, capInsets);
}

void Slider::setCapInsetProgressBarRebderer(const Rect& capInsets)
{
    _capInsetsProgressBarRenderer = capInsets;
    StretchableImage::setCapInsets(_progressBarRenderer, _scale9Enabled, capInsets);
}

// ---- Value ----

void Slider::setPercent(int percent)
{
    // Out-of-range values are clamped, so 130 becomes 100 and -5 becomes 0. No event is sent from
    // here; only the touch handlers report a change.
    _percent = std::clamp(percent, 0, 100);
    const float ratio = static_cast<float>(_percent) / 100.0f;
    // With a bar length of 200 and 25 percent, the ball sits at x = 50. A plain progress image 80
    // wide is cropped to 20, and its scale of 200 / 80 = 2.5 draws it 50 wide, ending at the ball.
    // A nine-sliced one simply gets the preferred width 50.
    const float distance = _barLength * ratio;
    if (_slidBallRenderer != nullptr)
        _slidBallRenderer->setPosition(Vec2(distance, _contentSize.height * 0.5f));
    if (_scale9Enabled)
        StretchableImage::setPreferredSize(_progressBarRenderer, true, Size(distance, _progressBarTextureSize.height));
    else
        StretchableImage::cropToWidth(_progressBarRenderer, false, _progressBarTextureSize.width * ratio);
}

int Slider::percentAt(float x, float barLength)
{
    // A touch at x = 50 on a bar 200 long gives 25. Past the right end, x = 260 gives 130 and is
    // clamped to 100; a touch left of the bar gives 0.
    const float hundredths = x / barLength * 100.0f;
    if (std::isnan(hundredths))
        return 0;
    // Clamping comes before the cast because converting a float outside the range of int is
    // undefined. The cast drops the fraction, so 59.9 becomes 59.
    return static_cast<int>(std::clamp(hundredths, 0.0f, 100.0f));
}

void Slider::addEventListener(const ccSliderCallback& callback)
{
    _sliderEventListener = callback;
}

void Slider::percentChangedEvent()
{
    if (!_sliderEventListener)
        return;
    // A copy: the callback may replace itself while it runs.
    sendWidgetEvent([this, callback = _sliderEventListener] { callback(this, EventType::ON_PERCENTAGE_CHANGED); });
}

// ---- Touches ----

bool Slider::hitTest(const Vec2& point) const
{
    // Only the ball can be hit, not the bar. The normal image serves as the target even while the
    // pressed or disabled one is shown, so the touch area does not change with the state.
    if (_slidBallNormalRenderer == nullptr)
        return false;
    // Testing in the ball's own space takes its position, scale and rotation into account.
    const Vec2 local = _slidBallNormalRenderer->convertToNodeSpace(point);
    const Size& size = _slidBallNormalRenderer->getContentSize();
    return Rect(0.0f, 0.0f, size.width, size.height).containsPoint(local);
}

void Slider::setPercentFromTouch(const Vec2& worldPoint)
{
    const Vec2 local = convertToNodeSpace(worldPoint);
    setPercent(percentAt(local.x, _barLength));
}

bool Slider::onTouchBegan(Touch* touch, Event* event)
{
    // The widget's handler must run first, since _hitted and _touchBeganPosition are read after
    // it.
    const bool taken = Widget::onTouchBegan(touch, event);
    if (_hitted)
    {
        setPercentFromTouch(_touchBeganPosition);
        percentChangedEvent();
    }
    return taken;
}

void Slider::onTouchMoved(Touch* touch, Event* /*event*/)
{
    // Moves reach neither the parent's interception nor the touch callback: a slider inside a
    // scroll view does not scroll it while dragged.
    _touchMovePosition = touch->getLocation();
    // The point is not tested against the ball again, so a drag goes on when the finger leaves it.
    // Each move is reported, even if the whole percentage stays the same.
    setPercentFromTouch(_touchMovePosition);
    percentChangedEvent();
}

// Adds nothing to the widget's handling: the percentage stays at what the last began or move set.
void Slider::onTouchEnded(Touch* touch, Event* event)
{
    Widget::onTouchEnded(touch, event);
}

void Slider::onTouchCancelled(Touch* touch, Event* event)
{
    Widget::onTouchCancelled(touch, event);
}

// ---- Size and fitting ----

Node* Slider::getVirtualRenderer()
{
    // The bar stands for the slider's natural size; the progress bar and the ball do not count
    // towards it.
    return _barRenderer;
}

Size Slider::getVirtualRendererSize() const
{
    return _barRenderer != nullptr ? _barRenderer->getContentSize() : Size::ZERO;
}

void Slider::onSizeChanged()
{
    Widget::onSizeChanged();
    // Only marks the images; the fitting itself waits for adaptRenderers.
    _barRendererAdaptDirty = true;
    _progressBarRendererDirty = true;
}

void Slider::adaptRenderers()
{
    // The bar goes first because its fitting sets _barLength, which the setPercent call at the end
    // of the progress bar's fitting uses.
    if (_barRendererAdaptDirty)
    {
        barRendererScaleChangedWithSize();
        _barRendererAdaptDirty = false;
    }
    if (_progressBarRendererDirty)
    {
        progressBarRendererScaleChangedWithSize();
        _progressBarRendererDirty = false;
    }
}

void Slider::barRendererScaleChangedWithSize()
{
    if (_barRenderer == nullptr)
        return;
    const Size size = _contentSize;
    // Taken before the scaling cases below, so that the ball's track follows the slider's width in
    // each of them.
    _barLength = size.width;
    if (_ignoreSize)
    {
        _barRenderer->setScale(1.0f);
    }
    else if (_scale9Enabled)
    {
        StretchableImage::setPreferredSize(_barRenderer, true, size);
    }
    else
    {
        const Size textureSize = _barRenderer->getContentSize();
        if (!(textureSize.width > 0.0f) || !(textureSize.height > 0.0f))
        {
            _barRenderer->setScale(1.0f);
            return;
        }
        _barRenderer->setScaleX(size.width / textureSize.width);
        _barRenderer->setScaleY(size.height / textureSize.height);
    }
    _barRenderer->setPosition(Vec2(size.width * 0.5f, size.height * 0.5f));
    // Passes the unchanged percentage again so that the ball and the progress bar follow the new
    // bar length.
    setPercent(_percent);
}

void Slider::progressBarRendererScaleChangedWithSize()
{
    if (_progressBarRenderer == nullptr)
        return;
    const Size size = _contentSize;
    const bool hasImage = _progressBarTextureSize.width > 0.0f && _progressBarTextureSize.height > 0.0f;
    // Even when the slider takes its size from the bar image, a plain progress image may have
    // another size and is stretched to match: 50 wide on a slider of 100 gets a scale of 2. A
    // nine-sliced one needs no scale, as setPercent sets its width.
    if (_ignoreSize)
    {
        if (!_scale9Enabled)
        {
            // Without an image there is nothing to stretch to the bar.
            if (hasImage)
            {
                _progressBarRenderer->setScaleX(size.width / _progressBarTextureSize.width);
                _progressBarRenderer->setScaleY(size.height / _progressBarTextureSize.height);
            }
            else
            {
                _progressBarRenderer->setScale(1.0f);
            }
        }
    }
    else if (_scale9Enabled)
    {
        StretchableImage::setPreferredSize(_progressBarRenderer, true, size);
        // From here on the stored size is the stretched one, not that of the file. setPercent
        // takes its height from it while narrowing the width.
        _progressBarTextureSize = _progressBarRenderer->getContentSize();
    }
    else
    {
        if (!hasImage)
        {
            _progressBarRenderer->setScale(1.0f);
            return;
        }
        _progressBarRenderer->setScaleX(size.width / _progressBarTextureSize.width);
        _progressBarRenderer->setScaleY(size.height / _progressBarTextureSize.height);
    }
    _progressBarRenderer->setPosition(Vec2(0.0f, size.height * 0.5f));
    setPercent(_percent);
}

// ---- Press states ----

void Slider::showBall(Sprite* shown)
{
    // Exactly the given ball is visible afterwards; the three state handlers below rely on this to
    // switch images.
    for (Sprite* ball : {_slidBallNormalRenderer, _slidBallPressedRenderer, _slidBallDisabledRenderer})
    {
        if (ball != nullptr)
            ball->setVisible(ball == shown);
    }
}

void Slider::onPressStateChangedToNormal()
{
    showBall(_slidBallNormalRenderer);
}

void Slider::onPressStateChangedToPressed()
{
    showBall(_slidBallPressedRenderer);
}

void Slider::onPressStateChangedToDisabled()
{
    showBall(_slidBallDisabledRenderer);
}

// ---- Clone ----

Widget* Slider::createCloneInstance()
{
    return Slider::create();
}

void Slider::copySpecialProperties(Widget* model)
{
    auto* slider = dynamic_cast<Slider*>(model);
    if (slider == nullptr)
        return;
    // Nine-slicing comes first, so that the files below are loaded into bars of the right kind.
    setScale9Enabled(slider->_scale9Enabled);
    // Switching nine-slicing on remembers the clone's own setting; switching it off later must
    // restore the model's, as it would on the model.
    _prevIgnoreSize = slider->_prevIgnoreSize;
    loadBarTexture(slider->_textureFile, slider->_barTexType);
    loadProgressBarTexture(slider->_progressBarTextureFile, slider->_progressBarTexType);
    loadSlidBallTextureNormal(slider->_slidBallNormalTextureFile, slider->_ballNTexType);
    loadSlidBallTexturePressed(slider->_slidBallPressedTextureFile, slider->_ballPTexType);
    loadSlidBallTextureDisabled(slider->_slidBallDisabledTextureFile, slider->_ballDTexType);
    // The percentage is set without a report, so cloning does not call the listener.
    setPercent(slider->getPercent());
    // The clone shares the model's callback, which receives the clone as its first argument when
    // the clone is dragged.
    _sliderEventListener = slider->_sliderEventListener;
}

void Slider::appendBalls(std::vector<const Ref*>& held) const
{
    // The pointers are appended as they stand, so they are null before initRenderer has run.
    held.insert(held.end(), {_slidBallNormalRenderer, _slidBallPressedRenderer, _slidBallDisabledRenderer});
}

bool Slider::isOwnPart(const Node* child) const
{
    // The ball images are not listed, being children of _slidBallRenderer rather than of the
    // slider itself.
    return child == _barRenderer || child == _progressBarRenderer || child == _slidBallRenderer;
}

} // namespace tesmo::ui
