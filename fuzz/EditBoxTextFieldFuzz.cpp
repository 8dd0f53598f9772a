// Feeds an edit box's text field arbitrary bytes: each chunk is typed, composed, committed,
// selected over or deleted backwards, as the first byte of the chunk says, with a length limit
// switched on and off. Whatever comes in, the field keeps its caret and selection on character
// boundaries inside its text, deleting never leaves part of a character behind, and the text
// never grows past the limit while one is set.
#include "FuzzRequire.h"
#include "platform/linux/EditBoxTextField.h"
#include "platform/linux/EditBoxTextFieldDelegate.h"
#include "platform/linux/EditableText.h"

#include <cstddef>
#include <cstdint>
#include <string>

using tesmo::fuzz::require;

namespace
{

class LengthLimit : public tesmo::EditBoxTextFieldDelegate
{
public:
    bool textFieldShouldChangeCharacters(tesmo::EditBoxTextField* field, std::size_t location,
                                         std::size_t length, const std::string& replacement) override
    {
        const std::size_t current = tesmo::platform::utf16Length(field->getText());
        require(location <= current && length <= current - location);
        return limit < 0 || current - length + tesmo::platform::utf16Length(replacement) <=
                                static_cast<std::size_t>(limit);
    }
    int limit = -1;
};

bool onBoundary(const std::string& text, std::size_t offset)
{
    return offset <= text.size() && tesmo::platform::characterBoundaryAtOrBefore(text, offset) == offset;
}

void checkField(const tesmo::EditBoxTextField& field, const LengthLimit& limit)
{
    const std::string& text = field.getText();
    require(onBoundary(text, field.getSelectionStart()));
    require(onBoundary(text, field.getSelectionStart() + field.getSelectionLength()));
    require(field.getDisplayedCaret() <= field.getDisplayedText().size());
    if (limit.limit >= 0)
        require(tesmo::platform::utf16Length(text) <= static_cast<std::size_t>(limit.limit));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tesmo::EditBoxTextField field;
    LengthLimit limit;
    field.setDelegate(&limit);
    std::size_t offset = 0;
    while (offset < size)
    {
        const std::uint8_t command = data[offset++];
        const std::size_t length = std::min<std::size_t>(command >> 3, size - offset);
        const std::string chunk(reinterpret_cast<const char*>(data + offset), length);
        offset += length;
        switch (command & 7)
        {
        case 0:
            field.insertText(chunk);
            break;
        case 1:
        {
            const std::string before = field.getText();
            const std::size_t caret = field.getSelectionStart();
            const bool selection = field.getSelectionLength() > 0;
            field.deleteBackward();
            const std::string& after = field.getText();
            if (!selection && caret > 0 && after != before)
                require(before.size() - after.size() ==
                        caret - tesmo::platform::previousCharacterStart(before, caret));
            break;
        }
        case 2:
            field.setMarkedText(chunk);
            break;
        case 3:
            field.unmarkText();
            break;
        case 4:
            field.setSelection(length * 3, chunk.empty() ? 0 : static_cast<unsigned char>(chunk[0]));
            break;
        case 5:
            if (limit.limit < 0 && !field.getText().empty())
                field.setText("");
            limit.limit = limit.limit < 0 ? static_cast<int>(length) : -1;
            break;
        case 6:
            field.setText(limit.limit < 0 ? chunk : std::string());
            break;
        default:
            field.insertText("\n");
            break;
        }
        checkField(field, limit);
    }
    return 0;
}
