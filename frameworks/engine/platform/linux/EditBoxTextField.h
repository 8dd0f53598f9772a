#pragma once

#include "core/math/Rect.h"
#include "core/math/Vec2.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tesmo
{

class EditBoxTextFieldDelegate;
class Ref;

// The native text field of an edit box: a single line of text with a placeholder, a font, colours,
// a frame in view points (origin top left) and the keyboard's settings, kept as the platform's
// values. While it is first responder it is the registry's active field: the GL view feeds it typed
// text, backward deletions and the input method's composition, and SDL's text input is on. The text
// takes any bytes; a byte that starts no well-formed UTF-8 sequence is a character of its own, so
// edits never split a sequence. Every setting call is recorded, for tests. Main thread only.
class EditBoxTextField
{
public:
    // UIKeyboardType values.
    static constexpr int kKeyboardTypeDefault = 0;
    static constexpr int kKeyboardTypeURL = 3;
    static constexpr int kKeyboardTypePhonePad = 5;
    static constexpr int kKeyboardTypeEmailAddress = 7;
    static constexpr int kKeyboardTypeDecimalPad = 8;
    // UIReturnKeyType values.
    static constexpr int kReturnKeyDefault = 0;
    static constexpr int kReturnKeyGo = 1;
    static constexpr int kReturnKeySearch = 6;
    static constexpr int kReturnKeySend = 7;
    static constexpr int kReturnKeyDone = 9;
    // UITextAutocorrectionType and UITextAutocapitalizationType values.
    static constexpr int kAutocorrectionDefault = 0;
    static constexpr int kAutocorrectionNo = 1;
    static constexpr int kAutocapitalizationNone = 0;
    static constexpr int kAutocapitalizationWords = 1;
    static constexpr int kAutocapitalizationSentences = 2;
    static constexpr int kAutocapitalizationAllCharacters = 3;

    EditBoxTextField() = default;
    explicit EditBoxTextField(const Rect& frame);
    // Leaves the registry and, when editing, closes the text input; tells no one.
    virtual ~EditBoxTextField();
    EditBoxTextField(const EditBoxTextField&) = delete;
    EditBoxTextField& operator=(const EditBoxTextField&) = delete;

    // Not owned. The owner is retained while a delegate call runs, so a delegate that frees the
    // owner (and with it this field) finishes first.
    void setDelegate(EditBoxTextFieldDelegate* delegate) { _delegate = delegate; }
    EditBoxTextFieldDelegate* getDelegate() const { return _delegate; }
    void setOwner(Ref* owner) { _owner = owner; }

    void setText(const std::string& text);
    const std::string& getText() const { return _text; }
    void setPlaceholder(const std::string& placeholder);
    const std::string& getPlaceholder() const { return _placeholder; }
    // The family and its size in view points; an empty or unknown family is the default one.
    void setFont(const std::string& family, float size);
    const std::string& getFontName() const { return _fontName; }
    float getFontSize() const { return _fontSize; }
    // Components 0 to 1.
    void setTextColor(float red, float green, float blue, float alpha);
    const std::vector<float>& getTextColor() const { return _textColor; }

    void setFrame(const Rect& frame);
    const Rect& getFrame() const { return _frame; }
    // Whether a point of the view, in points, lies in the frame.
    bool containsPoint(const Vec2& point) const;
    virtual Rect textRectForBounds(const Rect& bounds) const { return bounds; }
    virtual Rect editingRectForBounds(const Rect& bounds) const { return bounds; }
    void setHidden(bool hidden);
    bool isHidden() const { return _hidden; }
    // The view the field is placed on while editing; not owned.
    void addToView(const void* view);
    void removeFromSuperview();
    const void* getSuperview() const { return _superview; }

    void setKeyboardType(int type);
    int getKeyboardType() const { return _keyboardType; }
    void setReturnKeyType(int type);
    int getReturnKeyType() const { return _returnKeyType; }
    void setSecureTextEntry(bool secure);
    bool isSecureTextEntry() const { return _secureTextEntry; }
    void setAutocorrectionType(int type);
    int getAutocorrectionType() const { return _autocorrectionType; }
    void setAutocapitalizationType(int type);
    int getAutocapitalizationType() const { return _autocapitalizationType; }

    // Starts editing: a field being edited elsewhere ends first, then the delegate is asked; the
    // field becomes the active one and SDL's text input opens over its frame. Does nothing while
    // this field is editing.
    virtual bool becomeFirstResponder();
    // Ends editing: the delegate hears of it, the field leaves the registry and the text input
    // closes. Does nothing while not editing.
    virtual void resignFirstResponder();
    bool isFirstResponder() const { return _firstResponder; }

    // Typed text replaces the selection, or goes in at the caret, when the delegate allows; "\n"
    // alone is the return key. A composition in progress is dropped first.
    void insertText(const std::string& text);
    // Removes the selection, else the character before the caret.
    void deleteBackward();
    // The composition shows at the caret but is not text; empty drops it.
    void setMarkedText(const std::string& text);
    // Types the composition, if any.
    void unmarkText();
    const std::string& getMarkedText() const { return _markedText; }

    // Byte offsets into the text, moved onto character starts and into the text.
    void setSelection(std::size_t start, std::size_t length);
    std::size_t getSelectionStart() const { return _selectionStart; }
    std::size_t getSelectionLength() const { return _selectionLength; }
    // The text with the composition at the caret, and where the caret stands in it.
    std::string getDisplayedText() const;
    std::size_t getDisplayedCaret() const;

    const std::vector<std::string>& getRecordedCalls() const { return _calls; }
    void clearRecordedCalls() { _calls.clear(); }
    // A number as recorded calls write it: fixed point without trailing zeros ("12.5", "100").
    static std::string recordedNumber(float value);

private:
    class OwnerHold;

    void record(std::string_view call) { _calls.emplace_back(call); }
    void replaceRange(std::size_t start, std::size_t length, const std::string& replacement);
    void displayChanged();
    void openTextInput() const;

    EditBoxTextFieldDelegate* _delegate = nullptr;
    Ref* _owner = nullptr;
    std::string _text;
    std::string _placeholder;
    std::string _fontName;
    float _fontSize = 0.0f;
    std::vector<float> _textColor{0.0f, 0.0f, 0.0f, 1.0f};
    Rect _frame;
    bool _hidden = false;
    const void* _superview = nullptr;
    int _keyboardType = kKeyboardTypeDefault;
    int _returnKeyType = kReturnKeyDefault;
    bool _secureTextEntry = false;
    int _autocorrectionType = kAutocorrectionDefault;
    int _autocapitalizationType = kAutocapitalizationNone;
    bool _firstResponder = false;
    std::string _markedText;
    // The caret is the selection's end; an empty selection is a caret only.
    std::size_t _selectionStart = 0;
    std::size_t _selectionLength = 0;
    std::vector<std::string> _calls;
};

} // namespace tesmo
