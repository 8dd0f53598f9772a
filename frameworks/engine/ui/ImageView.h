/*
 * Declares an image widget that keeps what it was asked to show apart from the node that shows it.
 * The renderer can therefore be replaced when nine-slicing is switched, while file, texture type
 * and cap insets survive in the fields.
 */
#pragma once

#include "core/ObjectFactory.h"
#include "ui/Widget.h"

#include <string>

namespace tesmo::ui
{

// One image, plain or nine-sliced, stretched to the widget's size unless the widget
// ignores content adapt, in which case the widget takes the image's size.
class ImageView : public Widget
{
public:
    static ImageView* create();
    static ImageView* create(const std::string& imageFileName, TextureResType texType = TextureResType::LOCAL);
    static Ref* createInstance();
    static ObjectFactory::TInfo __Type;

    ImageView();
    ~ImageView() override;

    bool init() override;
    virtual bool init(const std::string& imageFileName, TextureResType texType);
    std::string getDescription() const override;

    void loadTexture(const std::string& fileName, TextureResType texType = TextureResType::LOCAL);
    // Has an effect only while nine-slicing is off.
    void setTextureRect(const Rect& rect);
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return _capInsets; }

    void ignoreContentAdaptWithSize(bool ignore) override;
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;

protected:
    bool isOwnPart(const Node* child) const override;
    void onSizeChanged() override;
    void initRenderer() override;
    void updateFlippedX() override;
    void updateFlippedY() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    bool _scale9Enabled = false;
    // The ignore-size setting to return to when nine-slicing is switched off.
    bool _prevIgnoreSize = true;
    Rect _capInsets;
    // Its concrete type follows _scale9Enabled, so the two must change together.
    Node* _imageRenderer = nullptr;
    std::string _textureFile;
    TextureResType _imageTexType = TextureResType::LOCAL;
    // Size of the renderer right after the last load, before any stretching; reported as the
    // virtual renderer's size.
    Size _imageTextureSize;
    // Starts true so that the first adaptRenderers call fits the image.
    bool _imageRendererAdaptDirty = true;
};

} // namespace tesmo::ui
