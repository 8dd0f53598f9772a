// Types arbitrary bytes into the widgets' text field and deletes backwards, with a length limit
// (negative ones included) and the password mask switched on and off, without drawing. Each
// insertion is read from a buffer of exactly its length, so a cut that strays past the bytes
// given shows as an overflow. The limit holds for what is typed while below it, text at the
// limit stays as it is, and the mask shows one character per character held, up to the limit.
#include "FuzzRequire.h"
#include "core/AutoreleasePool.h"
#include "core/PoolManager.h"
#include "ui/UICCTextField.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

using tesmo::fuzz::require;
using tesmo::ui::UICCTextField;

namespace
{

int charactersOf(const std::string& text)
{
    return tesmo::TextFieldTTF::countCharacters(text.data(), text.size());
}

void typeBytes(UICCTextField* field, const uint8_t* bytes, size_t length)
{
    const int before = charactersOf(field->getString());
    const std::string held = field->getString();
    auto exact = std::make_unique<char[]>(std::max<size_t>(length, 1));
    std::copy(bytes, bytes + length, exact.get());
    field->insertText(exact.get(), length);
    const int after = charactersOf(field->getString());
    if (!field->isMaxLengthEnabled())
        return;
    const int limit = std::max(field->getMaxLength(), 0);
    if (before >= limit)
        require(field->getString() == held);
    else
        require(after <= limit);
}

void checkMask(UICCTextField* field)
{
    const int count = charactersOf(field->getString());
    if (!field->isPasswordEnabled() || count == 0)
        return;
    const int shown = field->isMaxLengthEnabled() ? std::min(count, field->getMaxLength()) : count;
    std::string mask;
    for (int i = 0; i < shown; ++i)
        mask += field->getPasswordStyleText();
    require(field->Label::getString() == mask);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    UICCTextField* field = UICCTextField::create("type here", "DejaVu Sans", 20);
    require(field != nullptr);
    field->onEnter();

    size_t at = 0;
    while (at < size)
    {
        const uint8_t operation = data[at++];
        switch (operation % 5)
        {
        case 0:
        {
            // The next bytes, as many as the operation's upper bits say, are one insertion.
            const size_t length = std::min<size_t>(operation >> 3, size - at);
            typeBytes(field, data + at, length);
            at += length;
            break;
        }
        case 1:
            field->deleteBackward();
            break;
        case 2:
            field->setPasswordEnabled(!field->isPasswordEnabled());
            break;
        case 3:
            if (at < size)
            {
                field->setMaxLength(static_cast<int8_t>(data[at++]));
                require(field->getMaxLength() >= 0);
            }
            field->setMaxLengthEnabled((operation & 0x80) != 0);
            break;
        default:
            if (at < size)
                field->setPasswordStyleText(std::string(1, static_cast<char>(data[at++])));
            require(field->getPasswordStyleText().size() == 1);
            break;
        }
        // Only typing and deleting redraw the mask.
        if (operation % 5 <= 1)
            checkMask(field);
    }
    field->setDelegate(nullptr);
    tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
