#pragma once

#include "core/ObjectFactory.h"
#include "core/math/Rect.h"
#include "ui/Widget.h"

#include <functional>
#include <vector>
#include <string>

namespace tesmo
{
class Sprite;
} // namespace tesmo

namespace tesmo::ui
{

// A horizontal slider: a bar, a progress bar covering it from the left up to the percentage,
// and a ball with a normal, pressed and disabled image. A drag that starts on the ball sets the
// percentage (0 to 100) from the touch's x and reports it.
// It reports each began and move inside the touch handlers; moves reach neither the parent's
// interception nor the touch callback.
class Slider : public Widget
{
public:
    enum class EventType
    {
        ON_PERCENTAGE_CHANGED = 0,
    };
    using ccSliderCallback = std::function<void(Ref*, EventType)>;

    static Slider* create();
    static Ref* createInstance();
    static ObjectFactory::TInfo __Type;

    Slider();
    ~Slider() override;

    bool init() override;
    std::string getDescription() const override;

    // ---- Images ----
    void loadBarTexture(const std::string& fileName, TextureResType texType = TextureResType::LOCAL);
    void loadProgressBarTexture(const std::string& fileName, TextureResType texType = TextureResType::LOCAL);
    void loadSlidBallTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                              TextureResType texType = TextureResType::LOCAL);
    void loadSlidBallTextureNormal(const std::string& normal, TextureResType texType = TextureResType::LOCAL);
    void loadSlidBallTexturePressed(const std::string& pressed, TextureResType texType = TextureResType::LOCAL);
    void loadSlidBallTextureDisabled(const std::string& disabled, TextureResType texType = TextureResType::LOCAL);

    // ---- Nine-slicing ----
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    void setCapInsets(const Rect& capInsets);
    void setCapInsetsBarRenderer(const Rect& capInsets);
    const Rect& getCapInsetsBarRenderer() const { return _capInsetsBarRenderer; }
    void setCapInsetProgressBarRebderer(const Rect& capInsets);
    const Rect& getCapInsetsProgressBarRebderer() const { return _capInsetsProgressBarRenderer; }

    // ---- Value ----
    void setPercent(int percent);
    int getPercent() const { return _percent; }
    void addEventListener(const ccSliderCallback& callback);

    // ---- Widget ----
    bool hitTest(const Vec2& point) const override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void ignoreContentAdaptWithSize(bool ignore) override;
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;

    // The percentage a point at x in the slider's space stands for: x over the bar length, in
    // hundredths, clamped to 0 ... 100 before it becomes whole (NaN and 0 / 0 give 0).
    static int percentAt(float x, float barLength);

    Node* getBarRenderer() const { return _barRenderer; }
    Node* getProgressBarRenderer() const { return _progressBarRenderer; }
    Node* getSlidBallRenderer() const { return _slidBallRenderer; }
    Sprite* getSlidBallNormalRenderer() const { return _slidBallNormalRenderer; }
    Sprite* getSlidBallPressedRenderer() const { return _slidBallPressedRenderer; }
    Sprite* getSlidBallDisabledRenderer() const { return _slidBallDisabledRenderer; }
    float getBarLength() const { return _barLength; }

    Slider(const Slider&) = delete;
    Slider& operator=(const Slider&) = delete;

    // Appends the ball images, held beside the children, for the walk of holds.
    void appendBalls(std::vector<const Ref*>& held) const;

protected:
    bool isOwnPart(const Node* child) const override;
    void initRenderer() override;
    void onSizeChanged() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    void percentChangedEvent();
    void barRendererScaleChangedWithSize();
    void progressBarRendererScaleChangedWithSize();

private:
    void loadBallSprite(Sprite* sprite, const std::string& fileName, TextureResType texType);
    void addBarRenderers();
    void showBall(Sprite* shown);
    void setPercentFromTouch(const Vec2& worldPoint);

    Node* _barRenderer = nullptr;
    Node* _progressBarRenderer = nullptr;
    Size _progressBarTextureSize;
    Sprite* _slidBallNormalRenderer = nullptr;
    Sprite* _slidBallPressedRenderer = nullptr;
    Sprite* _slidBallDisabledRenderer = nullptr;
    Node* _slidBallRenderer = nullptr;
    float _barLength = 0.0f;
    int _percent = 0;
    bool _scale9Enabled = false;
    bool _prevIgnoreSize = true;
    std::string _textureFile;
    std::string _progressBarTextureFile;
    std::string _slidBallNormalTextureFile;
    std::string _slidBallPressedTextureFile;
    std::string _slidBallDisabledTextureFile;
    Rect _capInsetsBarRenderer;
    Rect _capInsetsProgressBarRenderer;
    ccSliderCallback _sliderEventListener;
    TextureResType _barTexType = TextureResType::LOCAL;
    TextureResType _progressBarTexType = TextureResType::LOCAL;
    TextureResType _ballNTexType = TextureResType::LOCAL;
    TextureResType _ballPTexType = TextureResType::LOCAL;
    TextureResType _ballDTexType = TextureResType::LOCAL;
    bool _barRendererAdaptDirty = true;
    bool _progressBarRendererDirty = true;
};

} // namespace tesmo::ui
