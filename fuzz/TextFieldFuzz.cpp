// Types arbitrary bytes into a text field and deletes backwards, with secure entry and a delegate
// that refuses switched on and off, without drawing. Whatever comes in, the field must hold what
// was typed up to each line end (a line feed, or a carriage return and line feed), less the whole
// characters deleted, and count its characters by the bytes that start one.
#include "FuzzRequire.h"
#include "core/AutoreleasePool.h"
#include "core/PoolManager.h"
#include "sprites-text-menus/TextFieldTTF.h"

#include <algorithm>
#include <cstdint>
#include <string>

using tesmo::fuzz::require;

namespace
{

class SwitchableRefusal : public tesmo::TextFieldDelegate
{
public:
    bool onTextFieldInsertText(tesmo::TextFieldTTF*, const char*, size_t) override { return refuse; }
    bool onTextFieldDeleteBackward(tesmo::TextFieldTTF*, const char*, size_t) override { return refuse; }
    bool refuse = false;
};

bool isContinuation(char byte)
{
    const auto value = static_cast<unsigned char>(byte);
    return value >= 0x80 && value <= 0xBF;
}

int characters(const std::string& text)
{
    int count = 0;
    for (const char byte : text)
        count += isContinuation(byte) ? 0 : 1;
    return count;
}

void deleteLastCharacter(std::string& text)
{
    if (text.empty())
        return;
    size_t start = text.size() - 1;
    while (start > 0 && isContinuation(text[start]))
        --start;
    text.resize(start);
}

// What comes before the first line end: a line feed, with the carriage return before it if any.
std::string beforeTheLineEnd(const std::string& typed)
{
    const size_t lineFeed = typed.find('\n');
    if (lineFeed == std::string::npos)
        return typed;
    return typed.substr(0, lineFeed > 0 && typed[lineFeed - 1] == '\r' ? lineFeed - 1 : lineFeed);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tesmo::TextFieldTTF* field =
        tesmo::TextFieldTTF::textFieldWithPlaceHolder("type here", "DejaVu Sans", 20);
    require(field != nullptr);
    SwitchableRefusal delegate;
    field->setDelegate(&delegate);
    std::string expected;

    size_t at = 0;
    while (at < size)
    {
        const uint8_t operation = data[at++];
        switch (operation % 4)
        {
        case 0:
        {
            // The next bytes, as many as the operation's upper bits say, are one insertion.
            const size_t length = std::min<size_t>(operation >> 2, size - at);
            const std::string typed(reinterpret_cast<const char*>(data + at), length);
            at += length;
            field->insertText(typed.data(), typed.size());
            if (!delegate.refuse)
                expected += beforeTheLineEnd(typed);
            break;
        }
        case 1:
            field->deleteBackward();
            if (!delegate.refuse)
                deleteLastCharacter(expected);
            break;
        case 2:
            field->setSecureTextEntry(!field->isSecureTextEntry());
            break;
        default:
            delegate.refuse = !delegate.refuse;
            break;
        }
        require(field->getString() == expected);
        require(field->getCharCount() == characters(expected));
    }
    field->setDelegate(nullptr);
    tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
