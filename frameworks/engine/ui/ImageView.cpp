#include "ui/ImageView.h"

#include "extensions/Scale9Sprite.h"
#include "sprites-text-menus/Sprite.h"

namespace tesmo::ui
{

ObjectFactory::TInfo ImageView::__Type("ImageView", &ImageView::createInstance);

namespace
{

constexpr int kImageZOrder = -1;
constexpr int kRendererTag = -1;

} // namespace

ImageView* ImageView::create()
{
    auto* imageView = new ImageView();
    if (imageView->init())
    {
        imageView->autorelease();
        return imageView;
    }
    delete imageView;
    return nullptr;
}

ImageView* ImageView::create(const std::string& imageFileName, TextureResType texType)
{
    auto* imageView = new ImageView();
    if (imageView->init(imageFileName, texType))
    {
        imageView->autorelease();
        return imageView;
    }
    delete imageView;
    return nullptr;
}

Ref* ImageView::createInstance()
{
    return create();
}

ImageView::ImageView() = default;

ImageView::~ImageView() = default;

bool ImageView::init()
{
    if (!Widget::init())
        return false;
    _imageTexType = TextureResType::LOCAL;
    return true;
}

bool ImageView::init(const std::string& imageFileName, TextureResType texType)
{
    if (!Widget::init())
        return false;
    loadTexture(imageFileName, texType);
    return true;
}

std::string ImageView::getDescription() const
{
    return "ImageView";
}

void ImageView::initRenderer()
{
    _imageRenderer = Sprite::create();
    addProtectedChild(_imageRenderer, kImageZOrder, kRendererTag);
}

void ImageView::loadIntoRenderer(const std::string& fileName, TextureResType texType)
{
    if (_scale9Enabled)
    {
        auto* nineSliced = static_cast<extension::Scale9Sprite*>(_imageRenderer);
        if (texType == TextureResType::LOCAL)
            nineSliced->initWithFile(fileName);
        else if (texType == TextureResType::PLIST)
            nineSliced->initWithSpriteFrameName(fileName);
        else
            return;
        nineSliced->setCapInsets(_capInsets);
        return;
    }
    auto* sprite = static_cast<Sprite*>(_imageRenderer);
    if (texType == TextureResType::LOCAL)
        sprite->setTexture(fileName);
    else if (texType == TextureResType::PLIST)
        sprite->setSpriteFrame(fileName);
}

void ImageView::loadTexture(const std::string& fileName, TextureResType texType)
{
    // A script's new() runs no initialisation, so there may be nothing to load into.
    if (fileName.empty() || _imageRenderer == nullptr)
        return;
    _textureFile = fileName;
    _imageTexType = texType;
    loadIntoRenderer(fileName, texType);
    _imageTextureSize = _imageRenderer->getContentSize();
    updateFlippedX();
    updateFlippedY();
    _imageRenderer->setColor(getColor());
    _imageRenderer->setOpacity(getOpacity());
    updateContentSizeWithTextureSize(_imageTextureSize);
    _imageRendererAdaptDirty = true;
}

void ImageView::setTextureRect(const Rect& rect)
{
    if (_scale9Enabled || _imageRenderer == nullptr)
        return;
    static_cast<Sprite*>(_imageRenderer)->setTextureRect(rect);
}

void ImageView::setScale9Enabled(bool enabled)
{
    if (enabled == _scale9Enabled)
        return;
    _scale9Enabled = enabled;
    if (_imageRenderer == nullptr)
        return;
    removeProtectedChild(_imageRenderer, true);
    _imageRenderer = _scale9Enabled ? static_cast<Node*>(extension::Scale9Sprite::create())
                                    : static_cast<Node*>(Sprite::create());
    loadTexture(_textureFile, _imageTexType);
    addProtectedChild(_imageRenderer, kImageZOrder, kRendererTag);
    if (_scale9Enabled)
    {
        const bool ignoreBefore = _ignoreSize;
        Widget::ignoreContentAdaptWithSize(false);
        _prevIgnoreSize = ignoreBefore;
    }
    else
    {
        ignoreContentAdaptWithSize(_prevIgnoreSize);
    }
    setCapInsets(_capInsets);
}

void ImageView::ignoreContentAdaptWithSize(bool ignore)
{
    if (_scale9Enabled && ignore)
        return;
    Widget::ignoreContentAdaptWithSize(ignore);
    _prevIgnoreSize = ignore;
}

void ImageView::setCapInsets(const Rect& capInsets)
{
    _capInsets = capInsets;
    if (_scale9Enabled && _imageRenderer != nullptr)
        static_cast<extension::Scale9Sprite*>(_imageRenderer)->setCapInsets(capInsets);
}

Node* ImageView::getVirtualRenderer()
{
    return _imageRenderer;
}

Size ImageView::getVirtualRendererSize() const
{
    return _imageTextureSize;
}

void ImageView::onSizeChanged()
{
    Widget::onSizeChanged();
    _imageRendererAdaptDirty = true;
}

void ImageView::adaptRenderers()
{
    if (!_imageRendererAdaptDirty || _imageRenderer == nullptr)
        return;
    _imageRendererAdaptDirty = false;
    if (!_ignoreSize)
    {
        if (_scale9Enabled)
        {
            static_cast<extension::Scale9Sprite*>(_imageRenderer)->setPreferredSize(_contentSize);
        }
        else
        {
            const Size& textureSize = _imageRenderer->getContentSize();
            if (!(textureSize.width > 0.0f) || !(textureSize.height > 0.0f))
            {
                _imageRenderer->setScale(1.0f);
                return;
            }
            _imageRenderer->setScaleX(_contentSize.width / textureSize.width);
            _imageRenderer->setScaleY(_contentSize.height / textureSize.height);
        }
    }
    else if (!_scale9Enabled)
    {
        _imageRenderer->setScale(1.0f);
    }
    _imageRenderer->setPosition(Vec2(_contentSize.width / 2.0f, _contentSize.height / 2.0f));
}

void ImageView::updateFlippedX()
{
    if (_imageRenderer == nullptr)
        return;
    if (_scale9Enabled)
        _imageRenderer->setScaleX(_flippedX ? -1.0f : 1.0f);
    else
        static_cast<Sprite*>(_imageRenderer)->setFlippedX(_flippedX);
}

void ImageView::updateFlippedY()
{
    if (_imageRenderer == nullptr)
        return;
    if (_scale9Enabled)
        _imageRenderer->setScaleY(_flippedY ? -1.0f : 1.0f);
    else
        static_cast<Sprite*>(_imageRenderer)->setFlippedY(_flippedY);
}

Widget* ImageView::createCloneInstance()
{
    return ImageView::create();
}

void ImageView::copySpecialProperties(Widget* model)
{
    auto* imageView = dynamic_cast<ImageView*>(model);
    if (imageView == nullptr)
        return;
    _prevIgnoreSize = imageView->_prevIgnoreSize;
    setScale9Enabled(imageView->_scale9Enabled);
    loadTexture(imageView->_textureFile, imageView->_imageTexType);
    setCapInsets(imageView->_capInsets);
}

} // namespace tesmo::ui
