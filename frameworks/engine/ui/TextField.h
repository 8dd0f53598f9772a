#pragma once

#include "core/ObjectFactory.h"
#include "renderer/FontDefinition.h"
#include "ui/Widget.h"

#include <functional>
#include <string>

namespace tesmo::ui
{

class UICCTextField;

// A one-line text input widget. A touch on it opens the keyboard; what the keyboard did reaches
// the event callback from the widget's next frame, never from inside the keyboard's own calls.
// Its text may be limited to a number of UTF-8 characters and shown as a mask.
class TextField : public Widget
{
public:
    enum class EventType
    {
        ATTACH_WITH_IME = 0,
        DETACH_WITH_IME = 1,
        INSERT_TEXT = 2,
        DELETE_BACKWARD = 3,
    };
    using ccTextFieldCallback = std::function<void(Ref*, EventType)>;

    static TextField* create();
    static TextField* create(const std::string& placeholder, const std::string& fontName, int fontSize);
    static Ref* createInstance();
    static ObjectFactory::TInfo __Type;

    TextField();
    ~TextField() override;

    bool init() override;
    std::string getDescription() const override;
    void onEnter() override;
    void update(float delta) override;

    // ---- Text ----
    void setText(const std::string& text);
    const std::string& getStringValue() const;
    // UTF-16 code units of what the field shows: the placeholder when empty, the mask in password mode.
    int getStringLength() const;
    void setPlaceHolder(const std::string& placeholder);
    const std::string& getPlaceHolder() const;
    void setFontName(const std::string& name);
    const std::string& getFontName() const;
    void setFontSize(int size);
    // The renderer's size cut to an integer (NaN gives 0).
    int getFontSize() const;
    // Fractions are cut off; negative or NaN sizes count as 0.
    void setTextAreaSize(const Size& size);
    void setTextHorizontalAlignment(TextHAlignment alignment);
    void setTextVerticalAlignment(TextVAlignment alignment);

    // ---- Length limit and password ----
    void setMaxLengthEnabled(bool enabled);
    bool isMaxLengthEnabled() const;
    void setMaxLength(int length);
    int getMaxLength() const;
    void setPasswordEnabled(bool enabled);
    bool isPasswordEnabled() const;
    // The field keeps its mask when it refuses the text; this widget's copy takes it all the same.
    void setPasswordStyleText(const char* styleText);
    const char* getPasswordStyleText() const { return _passwordStyleText.c_str(); }

    // ---- Keyboard ----
    void attachWithIME();
    virtual void didNotSelectSelf();
    void setAttachWithIME(bool attach);
    bool getAttachWithIME() const;
    void setDetachWithIME(bool detach);
    bool getDetachWithIME() const;
    void setInsertText(bool insert);
    bool getInsertText() const;
    void setDeleteBackward(bool deleteBackward);
    bool getDeleteBackward() const;

    // ---- Touches ----
    void setTouchSize(const Size& size);
    Size getTouchSize() const;
    void setTouchAreaEnabled(bool enabled) { _useTouchArea = enabled; }
    bool hitTest(const Vec2& point) const override;
    bool onTouchBegan(Touch* touch, Event* event) override;

    // An empty callback is never called.
    void addEventListener(const ccTextFieldCallback& callback) { _eventCallback = callback; }

    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;
    UICCTextField* getTextFieldRenderer() const { return _textFieldRenderer; }

protected:
    bool isOwnPart(const Node* child) const override;
    void initRenderer() override;
    void onSizeChanged() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    void refreshFromRenderer();
    void textfieldRendererScaleChangedWithSize();
    void fireEvent(EventType type);

    UICCTextField* _textFieldRenderer = nullptr;
    float _touchWidth = 0.0f;
    float _touchHeight = 0.0f;
    bool _useTouchArea = false;
    ccTextFieldCallback _eventCallback;
    std::string _passwordStyleText;
    bool _textFieldRendererAdaptDirty = true;
};

} // namespace tesmo::ui
