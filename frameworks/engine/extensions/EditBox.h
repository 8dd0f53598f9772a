#pragma once

#include "core/IMEDelegate.h"
#include "extensions/ControlButton.h"

#include <memory>
#include <string>

namespace tesmo::extension
{

class EditBoxImpl;
class Scale9Sprite;

// A single-line text input that looks like a button over a nine-slice background. The typing
// happens in the platform's text field, owned by the back end, to which the box forwards every
// setting; a tap (touch up inside) opens it. Scripts hear "began", "ended", "return" and
// "changed" through one handler. A box made by the default constructor has no back end until
// initWithSizeAndBackgroundSprite: its setters only store.
class EditBox : public ControlButton, public IMEDelegate
{
public:
    enum class InputMode
    {
        ANY = 0,
        EMAIL_ADDRESS = 1,
        NUMERIC = 2,
        PHONE_NUMBER = 3,
        URL = 4,
        DECIMAL = 5,
        SINGLE_LINE = 6,
    };

    enum class InputFlag
    {
        PASSWORD = 0,
        SENSITIVE = 1,
        INITIAL_CAPS_WORD = 2,
        INITIAL_CAPS_SENTENCE = 3,
        INITIAL_CAPS_ALL_CHARACTERS = 4,
    };

    enum class KeyboardReturnType
    {
        DEFAULT = 0,
        DONE = 1,
        SEND = 2,
        SEARCH = 3,
        GO = 4,
    };

    // The back end places its field anew this often while the box is on the scene.
    static constexpr float kPositionUpdateInterval = 0.1f;
    // Between the keyboard and a box it lifts.
    static constexpr float kKeyboardMargin = 4.0f;

    // Null without a normal background or when initialisation fails; pressed and disabled may be
    // null.
    static EditBox* create(const Size& size, Scale9Sprite* normalSprite,
                           Scale9Sprite* pressedSprite = nullptr, Scale9Sprite* disabledSprite = nullptr);

    EditBox();
    // Ends an editing in progress without telling the script.
    ~EditBox() override;

    // False for a second run.
    bool initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* normalSprite);

    // Null arguments are ignored.
    void setText(const char* text);
    // The back end's text; "" without one.
    const char* getText() const;
    void setPlaceHolder(const char* placeholder);
    const char* getPlaceHolder() const { return _placeHolder.c_str(); }
    void setFont(const char* fontName, int fontSize);
    void setFontName(const char* fontName);
    void setFontSize(int fontSize);
    void setFontColor(const Color3B& colour);
    void setPlaceholderFont(const char* fontName, int fontSize);
    void setPlaceholderFontName(const char* fontName);
    void setPlaceholderFontSize(int fontSize);
    void setPlaceholderFontColor(const Color3B& colour);
    void setInputMode(InputMode inputMode);
    void setInputFlag(InputFlag inputFlag);
    // Forwarded only: the stored return type stays the default.
    void setReturnType(KeyboardReturnType returnType);
    void setMaxLength(int maxLength);
    int getMaxLength() const { return _maxLength; }

    void setPosition(const Vec2& position) override;
    using ControlButton::setPosition;
    void setAnchorPoint(const Vec2& anchorPoint) override;
    void setContentSize(const Size& size) override;
    void setVisible(bool visible) override;
    void onEnter() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using ControlButton::visit;

    void updatePosition(float dt);
    void touchDownAction(Ref* sender, Control::EventType controlEvent);

    // Replaces the script function (the earlier one goes back to the script engine).
    void registerScriptEditBoxHandler(int handler);
    void unregisterScriptEditBoxHandler();
    int getScriptEditBoxHandler() const { return _scriptEditBoxHandler; }

    EditBoxImpl* getEditBoxImpl() const { return _editBoxImpl.get(); }
    InputMode getInputMode() const { return _editBoxInputMode; }
    InputFlag getInputFlag() const { return _editBoxInputFlag; }
    KeyboardReturnType getReturnType() const { return _keyboardReturnType; }
    const std::string& getFontName() const { return _fontName; }
    int getFontSize() const { return _fontSize; }
    const std::string& getPlaceholderFontName() const { return _placeholderFontName; }
    int getPlaceholderFontSize() const { return _placeholderFontSize; }
    const Color3B& getFontColor() const { return _colText; }
    const Color3B& getPlaceholderFontColor() const { return _colPlaceHolder; }
    float getAdjustHeight() const { return _adjustHeight; }

    void keyboardWillShow(IMEKeyboardNotificationInfo& info) override;
    void keyboardDidShow(IMEKeyboardNotificationInfo& info) override;
    void keyboardWillHide(IMEKeyboardNotificationInfo& info) override;
    void keyboardDidHide(IMEKeyboardNotificationInfo& info) override;

private:
    std::unique_ptr<EditBoxImpl> _editBoxImpl;
    InputMode _editBoxInputMode = InputMode::SINGLE_LINE;
    InputFlag _editBoxInputFlag = InputFlag::INITIAL_CAPS_ALL_CHARACTERS;
    KeyboardReturnType _keyboardReturnType = KeyboardReturnType::DEFAULT;
    std::string _text;
    std::string _placeHolder;
    std::string _fontName;
    std::string _placeholderFontName;
    int _fontSize = -1;
    int _placeholderFontSize = -1;
    Color3B _colText = Color3B::WHITE;
    Color3B _colPlaceHolder = Color3B::GRAY;
    int _maxLength = 0;
    float _adjustHeight = 0.0f;
    int _scriptEditBoxHandler = 0;
};

} // namespace tesmo::extension
