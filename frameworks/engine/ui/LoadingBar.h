#pragma once

#include "core/ObjectFactory.h"
#include "core/math/Rect.h"
#include "ui/Widget.h"

#include <string>

namespace tesmo::ui
{

// A progress bar: its image cut to a percentage of its length, growing from the left or the
// right end; with nine-slicing, the image stretched to that part of the widget's width.
class LoadingBar : public Widget
{
public:
    enum class Direction
    {
        LEFT = 0,
        RIGHT = 1,
    };

    static LoadingBar* create();
    static LoadingBar* create(const std::string& textureName, float percentage = 0.0f);
    static Ref* createInstance();
    static ObjectFactory::TInfo __Type;

    LoadingBar();
    ~LoadingBar() override;

    std::string getDescription() const override;

    void setDirection(Direction direction);
    Direction getDirection() const { return _direction; }
    void loadTexture(const std::string& texture, TextureResType texType = TextureResType::LOCAL);
    // Any value in 0 ... 100 is kept, also before the bar has a length; it shows once it has one.
    void setPercent(float percent);
    float getPercent() const { return _percent; }
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return _capInsets; }

    void ignoreContentAdaptWithSize(bool ignore) override;
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;

    float getTotalLength() const { return _totalLength; }

    LoadingBar(const LoadingBar&) = delete;
    LoadingBar& operator=(const LoadingBar&) = delete;

protected:
    bool isOwnPart(const Node* child) const override;
    void initRenderer() override;
    void onSizeChanged() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    void barRendererScaleChangedWithSize();

private:
    void applyPercent();
    void applyDirectionLook();

    Direction _direction = Direction::LEFT;
    float _percent = 100.0f;
    float _totalLength = 0.0f;
    Node* _barRenderer = nullptr;
    TextureResType _renderBarTexType = TextureResType::LOCAL;
    Size _barRendererTextureSize;
    bool _scale9Enabled = false;
    bool _prevIgnoreSize = true;
    Rect _capInsets;
    std::string _textureFile;
    bool _barRendererAdaptDirty = true;
};

} // namespace tesmo::ui
