/*
 * Shows one image through a renderer child that is either a plain sprite or a nine-sliced node, as
 * _scale9Enabled says. File name, texture type and cap insets are kept in fields, so switching the
 * mode can throw the renderer away and load a new one from them. Loading and resizing only set
 * _imageRendererAdaptDirty; adaptRenderers does the fitting later.
 */
#include "ui/ImageView.h"

#include "sprites-text-menus/Sprite.h"
#include "ui/StretchableImage.h"

namespace tesmo::ui
{

// Constructed during static initialisation, pairing the class name with the function that makes an
// instance.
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
    // Comes after Widget::init because loading needs a renderer. The outcome is not checked, so an
    // empty name still gives a usable view without an image.
    loadTexture(imageFileName, texType);
    return true;
}

std::string ImageView::getDescription() const
{
    return "ImageView";
}

void ImageView::initRenderer()
{
    // Starts as a plain sprite, matching the initial false of _scale9Enabled.
    _imageRenderer = StretchableImage::create(false);
    addProtectedChild(_imageRenderer, kImageZOrder, kRendererTag);
}

void ImageView::loadTexture(const std::string& fileName, TextureResType texType)
{
    // A script's new() runs no initialisation, so there may be nothing to load into.
    if (fileName.empty() || _imageRenderer == nullptr)
        return;
    _textureFile = fileName;
    _imageTexType = texType;
    if (StretchableImage::load(_imageRenderer, _scale9Enabled, fileName, texType))
        StretchableImage::setCapInsets(_imageRenderer, _scale9Enabled, _capInsets);
    // Measured after loading, since the size comes from the new image.
    _imageTextureSize = _imageRenderer->getContentSize();
    updateFlippedX();
    updateFlippedY();
    // The renderer may have just been replaced, so the widget's flips, colour and opacity are
    // applied again after each load.
    _imageRenderer->setColor(getColor());
    _imageRenderer->setOpacity(getOpacity());
    updateContentSizeWithTextureSize(_imageTextureSize);
    _imageRendererAdaptDirty = true;
}

void ImageView::setTextureRect(const Rect& rect)
{
    if (_scale9Enabled || _imageRenderer == nullptr)
        return;
    // The cast holds because the renderer is a Sprite whenever nine-slicing is off; the check
    // above turns the other kind away.
    static_cast<Sprite*>(_imageRenderer)->setTextureRect(rect);
}

void ImageView::setScale9Enabled(bool enabled)
{
    if (enabled == _scale9Enabled)
        return;
    // Changed before the renderer is rebuilt, because creation, loading and the cap insets all
    // branch on it.
    _scale9Enabled = enabled;
    if (_imageRenderer == nullptr)
        return;
    removePart(_imageRenderer);
    _imageRenderer = StretchableImage::create(_scale9Enabled);
    // Reloads from the stored name. With no image loaded yet the name is empty and the call
    // returns at once, leaving the new renderer blank.
    loadTexture(_textureFile, _imageTexType);
    addProtectedChild(_imageRenderer, kImageZOrder, kRendererTag);
    StretchableImage::followNineSlicing(*this, _scale9Enabled, _prevIgnoreSize);
    setCapInsets(_capInsets);
}

void ImageView::ignoreContentAdaptWithSize(bool ignore)
{
    StretchableImage::ignoreContentAdaptWithSize(*this, _scale9Enabled, ignore, _prevIgnoreSize);
}

void ImageView::setCapInsets(const Rect& capInsets)
{
    _capInsets = capInsets;
    StretchableImage::setCapInsets(_imageRenderer, _scale9Enabled, capInsets);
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
    // A later call does nothing until a load or a size change sets the flag again.
    _imageRendererAdaptDirty = false;
    StretchableImage::fitToSize(_imageRenderer, _scale9Enabled, _ignoreSize, _contentSize,
                                _imageRenderer->getContentSize());
}

void ImageView::updateFlippedX()
{
    StretchableImage::mirrorX(_imageRenderer, _scale9Enabled, _flippedX);
}

void ImageView::updateFlippedY()
{
    StretchableImage::mirrorY(_imageRenderer, _scale9Enabled, _flippedY);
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
    // The mode goes first, so that the image below is loaded into the right kind of renderer. The
    // insets come last because loading applies those the clone already holds.
    setScale9Enabled(imageView->_scale9Enabled);
    // Switching nine-slicing on remembers the clone's own setting; switching it off later must
    // restore the model's, as it would on the model.
    _prevIgnoreSize = imageView->_prevIgnoreSize;
    loadTexture(imageView->_textureFile, imageView->_imageTexType);
    setCapInsets(imageView->_capInsets);
}

bool ImageView::isOwnPart(const Node* child) const
{
    return child == _imageRenderer;
}

} // namespace tesmo::ui
