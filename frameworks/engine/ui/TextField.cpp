/*
 * Wraps an input field as a widget, with a length limit, password display and events. Text set by
 * code passes through setText, which cuts it to the limit and chooses the plain or password route.
 * Keyboard activity is seen as flags on the renderer; update polls them, reports each raised one
 * to the callback and lowers it. Changes to the text or font refresh the widget's size and ask
 * adaptRenderers to lay the field out again. The widget must have entered the scene for update to
 * be scheduled.
 */
#include "ui/TextField.h"

#include "core/NumericConversions.h"
#include "ui/UICCTextField.h"

namespace tesmo::ui
{

ObjectFactory::TInfo TextField::__Type("TextField", &TextField::createInstance);

namespace
{

constexpr int kRendererZOrder = -1;
constexpr int kRendererTag = -1;
// The constructor uses these three, so a field has a placeholder and a font before any setter
// runs.
constexpr const char* kDefaultPlaceHolder = "input words here";
constexpr const char* kDefaultFontName = "Thonburi";
constexpr float kDefaultFontSize = 20.0f;

} // namespace

TextField* TextField::create()
{
    auto* field = new TextField();
    if (field->init())
    {
        field->autorelease();
        return field;
    }
    delete field;
    return nullptr;
}

TextField* TextField::create(const std::string& placeholder, const std::string& fontName, int fontSize)
{
    auto* field = new TextField();
    // The setters run after init and before the widget is handed to the pool; on failure the
    // object is deleted and null is returned.
    if (field->init())
    {
        field->setPlaceHolder(placeholder);
        field->setFontName(fontName);
        field->setFontSize(fontSize);
        field->autorelease();
        return field;
    }
    delete field;
    return nullptr;
}

Ref* TextField::createInstance()
{
    return create();
}

// The field is made with the widget, so that a widget that never ran init still answers every call.
TextField::TextField()
    : _textFieldRenderer(UICCTextField::create(kDefaultPlaceHolder, kDefaultFontName, kDefaultFontSize))
{
    // The widget's own reference, given back in the destructor. It lets the methods below use the
    // renderer without a null check.
    _textFieldRenderer->retain();
}

TextField::~TextField()
{
    _textFieldRenderer->release();
}

bool TextField::init()
{
    if (!Widget::init())
        return false;
    // The keyboard is opened from onTouchBegan, so the field has to take touches from the start.
    setTouchEnabled(true);
    return true;
}

std::string TextField::getDescription() const
{
    return "TextField";
}

void TextField::initRenderer()
{
    addProtectedChild(_textFieldRenderer, kRendererZOrder, kRendererTag);
}

void TextField::onEnter()
{
    Widget::onEnter();
    // Events depend on this: without a scheduled update the renderer's flags would never be read.
    scheduleUpdate();
}

Node* TextField::getVirtualRenderer()
{
    return _textFieldRenderer;
}

Size TextField::getVirtualRendererSize() const
{
    return _textFieldRenderer->getContentSize();
}

void TextField::refreshFromRenderer()
{
    // Raised whether or not the size changes, because new text of equal size still needs laying
    // out.
    _textFieldRendererAdaptDirty = true;
    updateContentSizeWithTextureSize(_textFieldRenderer->getContentSize());
}

// ---- Text ----

void TextField::setText(const std::string& text)
{
    // A copy is needed beyond the trimming: setMaxLength and setPasswordStyleText pass in the
    // renderer's own string by reference, and the password route empties the renderer before it
    // inserts the text.
    std::string shown = text;
    // Keeps the leading part of the text up to the limit. With the limit off, the text goes on
    // whole, whatever getMaxLength says.
    if (isMaxLengthEnabled())
        shown.resize(UICCTextField::prefixLength(text.data(), text.size(), getMaxLength()));
    if (isPasswordEnabled())
    {
        _textFieldRenderer->setPasswordText(shown);
        // Emptied first, so that the insertion below starts from nothing and doesn't add to the
        // old text. Naming the base class calls its setString directly, past any override in the
        // renderer's class.
        _textFieldRenderer->TextFieldTTF::setString("");
        _textFieldRenderer->insertText(shown.data(), shown.size());
    }
    else
    {
        _textFieldRenderer->TextFieldTTF::setString(shown);
    }
    refreshFromRenderer();
}

const std::string& TextField::getStringValue() const
{
    return _textFieldRenderer->getString();
}

int TextField::getStringLength() const
{
    return _textFieldRenderer->getStringLength();
}

void TextField::setPlaceHolder(const std::string& placeholder)
{
    _textFieldRenderer->setPlaceHolder(placeholder);
    refreshFromRenderer();
}

const std::string& TextField::getPlaceHolder() const
{
    return _textFieldRenderer->getPlaceHolder();
}

void TextField::setFontName(const std::string& name)
{
    _textFieldRenderer->setSystemFontName(name);
    refreshFromRenderer();
}

const std::string& TextField::getFontName() const
{
    return _textFieldRenderer->getSystemFontName();
}

void TextField::setFontSize(int size)
{
    _textFieldRenderer->setSystemFontSize(static_cast<float>(size));
    refreshFromRenderer();
}

int TextField::getFontSize() const
{
    // The renderer holds the size as a float, so a fraction is cut off here: 20.5 reads as 20.
    return truncateToInt(_textFieldRenderer->getSystemFontSize());
}

void TextField::setTextAreaSize(const Size& size)
{
    _textFieldRenderer->setDimensions(truncateToUnsigned(size.width), truncateToUnsigned(size.height));
}

void TextField::setTextHorizontalAlignment(TextHAlignment alignment)
{
    _textFieldRenderer->setAlignment(alignment, _textFieldRenderer->getVerticalAlignment());
}

void TextField::setTextVerticalAlignment(TextVAlignment alignment)
{
    _textFieldRenderer->setAlignment(_textFieldRenderer->getHorizontalAlignment(), alignment);
}

// ---- Length limit and password ----

void TextField::setMaxLengthEnabled(bool enabled)
{
    // Just sets the switch. The text already there is not passed through setText here, as it is in
    // setMaxLength.
    _textFieldRenderer->setMaxLengthEnabled(enabled);
}

bool TextField::isMaxLengthEnabled() const
{
    return _textFieldRenderer->isMaxLengthEnabled();
}

void TextField::setMaxLength(int length)
{
    _textFieldRenderer->setMaxLength(length);
    // Sets the present text again, so that a text longer than the new limit is cut at once if the
    // limit is on.
    setText(getStringValue());
}

int TextField::getMaxLength() const
{
    return _textFieldRenderer->getMaxLength();
}

void TextField::setPasswordEnabled(bool enabled)
{
    _textFieldRenderer->setPasswordEnabled(enabled);
}

bool TextField::isPasswordEnabled() const
{
    return _textFieldRenderer->isPasswordEnabled();
}

void TextField::setPasswordStyleText(const char* styleText)
{
    // A null pointer counts as an empty style, since a std::string can't be built from null.
    const std::string style = styleText != nullptr ? styleText : "";
    _textFieldRenderer->setPasswordStyleText(style);
    // Kept so that copySpecialProperties can pass the style on to a clone.
    _passwordStyleText = style;
    // Sets the text again, so that what is already in the field goes through the password route
    // with the new style.
    setText(getStringValue());
}

// ---- Keyboard ----

void TextField::attachWithIME()
{
    _textFieldRenderer->attachWithIME();
}

void TextField::didNotSelectSelf()
{
    _textFieldRenderer->detachWithIME();
}

void TextField::setAttachWithIME(bool attach)
{
    // Sets the flag that update reports as an event. It doesn't open the keyboard; attachWithIME
    // makes that request.
    _textFieldRenderer->setAttachWithIME(attach);
}

bool TextField::getAttachWithIME() const
{
    return _textFieldRenderer->getAttachWithIME();
}

void TextField::setDetachWithIME(bool detach)
{
    _textFieldRenderer->setDetachWithIME(detach);
}

bool TextField::getDetachWithIME() const
{
    return _textFieldRenderer->getDetachWithIME();
}

void TextField::setInsertText(bool insert)
{
    _textFieldRenderer->setInsertText(insert);
}

bool TextField::getInsertText() const
{
    return _textFieldRenderer->getInsertText();
}

void TextField::setDeleteBackward(bool deleteBackward)
{
    _textFieldRenderer->setDeleteBackward(deleteBackward);
}

bool TextField::getDeleteBackward() const
{
    return _textFieldRenderer->getDeleteBackward();
}

// ---- Events ----

void TextField::fireEvent(EventType type)
{
    // Without a callback nothing is sent, but update still lowers the flag, so a callback set
    // later doesn't receive old events.
    if (!_eventCallback)
        return;
    // A copy: the callback may replace itself while it runs.
    sendWidgetEvent([this, type, callback = _eventCallback] { callback(this, type); });
}

void TextField::update(float /*delta*/)
{
    // The whole pass, not only each callback: a callback may remove the field, and the flags after
    // it are still read.
    KeepAlive keepAlive(this);
    // Flags are handled in a fixed order: attach, detach, insert, delete. Each is a plain yes or
    // no, so three insertions between two updates give one INSERT_TEXT.
    if (getAttachWithIME())
    {
        fireEvent(EventType::ATTACH_WITH_IME);
        setAttachWithIME(false);
    }
    if (getDetachWithIME())
    {
        fireEvent(EventType::DETACH_WITH_IME);
        setDetachWithIME(false);
    }
    if (getInsertText())
    {
        fireEvent(EventType::INSERT_TEXT);
        setInsertText(false);
        // Typing changes the renderer without going through setText, so the widget's size is
        // brought up to date here, after the callback, and also covers a text the callback has
        // set.
        refreshFromRenderer();
    }
    if (getDeleteBackward())
    {
        fireEvent(EventType::DELETE_BACKWARD);
        setDeleteBackward(false);
        refreshFromRenderer();
    }
}

// ---- Touches ----

void TextField::setTouchSize(const Size& size)
{
    // Stores the size only; hitTest uses it while _useTouchArea is on.
    _touchWidth = size.width;
    _touchHeight = size.height;
}

Size TextField::getTouchSize() const
{
    return Size(_touchWidth, _touchHeight);
}

bool TextField::hitTest(const Vec2& point) const
{
    if (!_useTouchArea)
        return Widget::hitTest(point);
    const Vec2 local = convertToNodeSpace(point);
    // The bounds follow from size and anchor: a touch size of 200 by 40 with anchor (0.5, 0.5)
    // gives left -100 and bottom -20, so x from -100 to 100 and y from -20 to 20 pass, edges
    // included.
    const float left = -_touchWidth * _anchorPoint.x;
    const float bottom = -_touchHeight * _anchorPoint.y;
    return local.x >= left && local.x <= left + _touchWidth && local.y >= bottom && local.y <= bottom + _touchHeight;
}

bool TextField::onTouchBegan(Touch* touch, Event* event)
{
    const bool claimed = Widget::onTouchBegan(touch, event);
    // Read after the base class has handled the touch. Attaching depends on the hit alone, while
    // the value returned is the base class's answer.
    if (_hitted)
        _textFieldRenderer->attachWithIME();
    return claimed;
}

// ---- Size ----

void TextField::onSizeChanged()
{
    Widget::onSizeChanged();
    _textFieldRendererAdaptDirty = true;
}

void TextField::adaptRenderers()
{
    if (!_textFieldRendererAdaptDirty)
        return;
    textfieldRendererScaleChangedWithSize();
    _textFieldRendererAdaptDirty = false;
}

void TextField::textfieldRendererScaleChangedWithSize()
{
    if (_ignoreSize)
    {
        // Zero dimensions leave the area unbounded, so the field takes the size of its text.
        _textFieldRenderer->setDimensions(0, 0);
        _textFieldRenderer->setScale(1.0f);
    }
    else
    {
        // The field is given an area rather than stretched: a content size of 150.7 by 30 sets 150
        // by 30, and the scale stays 1.
        _textFieldRenderer->setDimensions(truncateToUnsigned(_contentSize.width),
                                          truncateToUnsigned(_contentSize.height));
        _textFieldRenderer->setScale(1.0f);
        // An empty or NaN size has no middle to place the field at, so its position is left alone.
        if (!(_contentSize.width > 0.0f) || !(_contentSize.height > 0.0f))
            return;
    }
    _textFieldRenderer->setPosition(Vec2(_contentSize.width * 0.5f, _contentSize.height * 0.5f));
}

// ---- Clone ----

Widget* TextField::createCloneInstance()
{
    return TextField::create();
}

void TextField::copySpecialProperties(Widget* model)
{
    auto* field = dynamic_cast<TextField*>(model);
    if (field == nullptr)
        return;
    // The text goes in first, and setMaxLength and setPasswordStyleText below set it again. Each
    // of those follows its own switch, so the limit and the password style take effect on the
    // copied text.
    setText(field->getStringValue());
    setPlaceHolder(field->getPlaceHolder());
    setFontSize(field->getFontSize());
    setFontName(field->getFontName());
    setMaxLengthEnabled(field->isMaxLengthEnabled());
    setMaxLength(field->getMaxLength());
    setPasswordEnabled(field->isPasswordEnabled());
    setPasswordStyleText(field->_passwordStyleText.c_str());
    // The four flags are copied after all the text steps, so these values stand whatever those
    // steps did to them. An event still pending on the model is then reported by the clone as
    // well.
    setAttachWithIME(field->getAttachWithIME());
    setDetachWithIME(field->getDetachWithIME());
    setInsertText(field->getInsertText());
    setDeleteBackward(field->getDeleteBackward());
    // Model and clone share the same callback target; fireEvent passes the sending field, which
    // tells them apart.
    _eventCallback = field->_eventCallback;
}

bool TextField::isOwnPart(const Node* child) const
{
    return child == _textFieldRenderer;
}

} // namespace tesmo::ui
