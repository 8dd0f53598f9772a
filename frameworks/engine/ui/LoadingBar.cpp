/*
 * Shows a percentage as the visible part of one image, measured against _totalLength, the length
 * of the full bar. Loading a texture records its natural size and fits the image through
 * barRendererScaleChangedWithSize, which sets that length, the scale and the position and then
 * calls applyPercent. A plain image is cropped, while a nine-sliced one is resized. Size changes
 * only set a dirty flag, and adaptRenderers does the fitting later.
 */
#include "ui/LoadingBar.h"

#include "ui/StretchableImage.h"

namespace tesmo::ui
{

namespace
{

constexpr int kBarZOrder = -1;

} // namespace

ObjectFactory::TInfo LoadingBar::__Type("LoadingBar", &LoadingBar::createInstance);

LoadingBar* LoadingBar::create()
{
    auto* bar = new LoadingBar();
    if (bar->init())
    {
        bar->autorelease();
        return bar;
    }
    delete bar;
    return nullptr;
}

LoadingBar* LoadingBar::create(const std::string& textureName, float percentage)
{
    auto* bar = new LoadingBar();
    if (!bar->init())
    {
        delete bar;
        return nullptr;
    }
    bar->autorelease();
    // The texture goes first because loading it can give the bar the length that setPercent needs.
    // A percentage outside 0 to 100 leaves the initial one in place.
    bar->loadTexture(textureName);
    bar->setPercent(percentage);
    return bar;
}

Ref* LoadingBar::createInstance()
{
    return create();
}

LoadingBar::LoadingBar() = default;

LoadingBar::~LoadingBar() = default;

std::string LoadingBar::getDescription() const
{
    return "LoadingBar";
}

void LoadingBar::initRenderer()
{
    _barRenderer = StretchableImage::create(false);
    addProtectedChild(_barRenderer, kBarZOrder, -1);
    _barRenderer->setAnchorPoint(Vec2(0.0f, 0.5f));
}

void LoadingBar::applyDirectionLook()
{
    const bool right = _direction == Direction::RIGHT;
    // The anchor sits on the end that stays put, so a shorter bar shrinks towards the left for
    // LEFT and towards the right for RIGHT.
    _barRenderer->setAnchorPoint(right ? Vec2(1.0f, 0.5f) : Vec2(0.0f, 0.5f));
    StretchableImage::setFlippedX(_barRenderer, _scale9Enabled, right);
}

void LoadingBar::setDirection(Direction direction)
{
    if (_direction == direction)
        return;
    // Stored before the renderer is checked, so a later loadTexture can still apply it.
    _direction = direction;
    if (_barRenderer == nullptr || (direction != Direction::LEFT && direction != Direction::RIGHT))
        return;
    applyDirectionLook();
    const float x = direction == Direction::RIGHT ? _totalLength : 0.0f;
    _barRenderer->setPosition(Vec2(x, _contentSize.height * 0.5f));
}

void LoadingBar::loadTexture(const std::string& texture, TextureResType texType)
{
    if (texture.empty() || _barRenderer == nullptr)
        return;
    _renderBarTexType = texType;
    // The name and type are kept so that setScale9Enabled can load the same image into a new
    // renderer.
    _textureFile = texture;
    StretchableImage::load(_barRenderer, _scale9Enabled, texture, texType);
    StretchableImage::setCapInsets(_barRenderer, _scale9Enabled, _capInsets);
    _barRenderer->setColor(getColor());
    _barRenderer->setOpacity(getOpacity());
    // Measured before applyPercent crops the image, because every later crop and scale is worked
    // out from the full texture size.
    _barRendererTextureSize = _barRenderer->getContentSize();
    if (_direction == Direction::LEFT || _direction == Direction::RIGHT)
        applyDirectionLook();
    barRendererScaleChangedWithSize();
    updateContentSizeWithTextureSize(_barRendererTextureSize);
    _barRendererAdaptDirty = true;
}

void LoadingBar::setPercent(float percent)
{
    // NaN fails both tests and is ignored with the other values outside the range.
    if (!(percent >= 0.0f && percent <= 100.0f))
        return;
    _percent = percent;
    applyPercent();
}

void LoadingBar::applyPercent()
{
    // Written so that NaN stops here as well as zero. The percentage is already stored, and
    // barRendererScaleChangedWithSize applies it once there is a length.
    if (!(_totalLength > 0.0f) || _barRenderer == nullptr)
        return;
    // At 25 percent, a nine-sliced bar 300 long becomes 75 wide at full height, while a plain
    // 200-wide texture is cropped to 50 and relies on the renderer's scale to fill its share.
    const float ratio = _percent / 100.0f;
    if (_scale9Enabled)
        StretchableImage::setPreferredSize(_barRenderer, true, Size(_totalLength * ratio, _contentSize.height));
    else
        StretchableImage::cropToWidth(_barRenderer, false, _barRendererTextureSize.width * ratio);
}

void LoadingBar::setScale9Enabled(bool enabled)
{
    if (_scale9Enabled == enabled)
        return;
    _scale9Enabled = enabled;
    if (_barRenderer != nullptr)
    {
        // Plain and nine-sliced images need different renderers, so the old one is replaced. The
        // new one starts blank, and loadTexture gives it back the image, insets, colour, opacity
        // and direction.
        removePart(_barRenderer);
        _barRenderer = StretchableImage::create(_scale9Enabled);
        _barRenderer->setAnchorPoint(Vec2(0.0f, 0.5f));
        loadTexture(_textureFile, _renderBarTexType);
        addProtectedChild(_barRenderer, kBarZOrder, -1);
    }
    StretchableImage::followNineSlicing(*this, _scale9Enabled, _prevIgnoreSize);
    setCapInsets(_capInsets);
    setPercent(_percent);
}

void LoadingBar::setCapInsets(const Rect& capInsets)
{
    _capInsets = capInsets;
    StretchableImage::setCapInsets(_barRenderer, _scale9Enabled, capInsets);
}

void LoadingBar::ignoreContentAdaptWithSize(bool ignore)
{
    StretchableImage::ignoreContentAdaptWithSize(*this, _scale9Enabled, ignore, _prevIgnoreSize);
}

Node* LoadingBar::getVirtualRenderer()
{
    return _barRenderer;
}

Size LoadingBar::getVirtualRendererSize() const
{
    // The natural texture size, not the cropped or resized one, so the reported size does not
    // change with the percentage.
    return _barRendererTextureSize;
}

void LoadingBar::onSizeChanged()
{
    Widget::onSizeChanged();
    _barRendererAdaptDirty = true;
}

void LoadingBar::adaptRenderers()
{
    if (!_barRendererAdaptDirty)
        return;
    barRendererScaleChangedWithSize();
    _barRendererAdaptDirty = false;
}

void LoadingBar::barRendererScaleChangedWithSize()
{
    if (_barRenderer == nullptr)
        return;
    const Size size = _contentSize;
    if (_ignoreSize)
    {
        // When the widget follows its texture, the full length is the texture's own width and
        // nothing is stretched.
        if (!_scale9Enabled)
        {
            _totalLength = _barRendererTextureSize.width;
            _barRenderer->setScale(1.0f);
        }
    }
    else
    {
        _totalLength = size.width;
        if (_scale9Enabled)
        {
            StretchableImage::setPreferredSize(_barRenderer, true, Size(size.width * _percent / 100.0f, size.height));
        }
        else if (!(_barRendererTextureSize.width > 0.0f) || !(_barRendererTextureSize.height > 0.0f))
        {
            // Without a usable texture size the divisions below would have a zero divisor, so the
            // scale stays at 1.
            _barRenderer->setScale(1.0f);
            applyPercent();
            return;
        }
        else
        {
            // The scale is set for the full bar and the crop then takes its share: a 200-wide
            // texture in a 300-wide bar is scaled by 1.5, and at 50 percent the 100 left are drawn
            // 150 wide.
            _barRenderer->setScaleX(size.width / _barRendererTextureSize.width);
            _barRenderer->setScaleY(size.height / _barRendererTextureSize.height);
        }
    }
    const float x = _direction == Direction::RIGHT ? _totalLength : 0.0f;
    _barRenderer->setPosition(Vec2(x, size.height * 0.5f));
    // The percentage may have been set before the bar had a length.
    applyPercent();
}

Widget* LoadingBar::createCloneInstance()
{
    return LoadingBar::create();
}

void LoadingBar::copySpecialProperties(Widget* model)
{
    auto* bar = dynamic_cast<LoadingBar*>(model);
    if (bar == nullptr)
        return;
    // Comes first because it may replace the renderer that the following calls fill.
    setScale9Enabled(bar->_scale9Enabled);
    // Switching nine-slicing on remembers the clone's own setting; switching it off later must
    // restore the model's, as it would on the model.
    _prevIgnoreSize = bar->_prevIgnoreSize;
    loadTexture(bar->_textureFile, bar->_renderBarTexType);
    setCapInsets(bar->_capInsets);
    setPercent(bar->_percent);
    // Comes last because a RIGHT bar is positioned at _totalLength, which loading the texture has
    // updated by then.
    setDirection(bar->_direction);
}

bool LoadingBar::isOwnPart(const Node* child) const
{
    return child == _barRenderer;
}

} // namespace tesmo::ui
