// Formats rich texts of arbitrary bytes at arbitrary widths: text runs (lone line feeds among
// them) and nodes of arbitrary sizes, in rows or ignoring the size. Text is measured by a stub,
// a width per unit taken from the input, so the cut is driven into every corner fast and without
// GL. Whatever comes in, formatting must end, and the placed pieces of each run must hold
// exactly its bytes, none lost, none repeated, none invented, line ends aside (a line feed, or a
// carriage return and line feed, also split between two runs).
#include "FuzzRequire.h"
#include "core/AutoreleasePool.h"
#include "core/Node.h"
#include "core/PoolManager.h"
#include "ui/RichElementCustomNode.h"
#include "ui/RichElementText.h"
#include "ui/RichText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

using tesmo::fuzz::require;

namespace
{

constexpr int kTextTag = 7;

class StubbedRichText : public tesmo::ui::RichText
{
public:
    explicit StubbedRichText(float widthPerUnit) : _widthPerUnit(widthPerUnit) {}

protected:
    tesmo::Node* makeTextRenderer(const std::string& text, const std::string& /*fontName*/,
                                  float fontSize) override
    {
        float units = 0;
        size_t at = 0;
        while (at < text.size())
        {
            const auto lead = static_cast<unsigned char>(text[at]);
            units += lead >= 0xC0 ? 2.0f : 1.0f;
            at += lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        }
        tesmo::Node* node = tesmo::Node::create();
        node->setName(text);
        node->setTag(kTextTag);
        node->setContentSize(tesmo::Size(units * _widthPerUnit, fontSize));
        return node;
    }

private:
    float _widthPerUnit;
};

template<typename T>
T take(const uint8_t*& data, size_t& size)
{
    T value{};
    if (size >= sizeof(T))
    {
        std::memcpy(&value, data, sizeof(T));
        data += sizeof(T);
        size -= sizeof(T);
    }
    return value;
}

// Widths a caller may set, the awkward ones included.
float widthFrom(uint8_t choice, uint16_t value)
{
    switch (choice % 8)
    {
    case 0:
        return 0.0f;
    case 1:
        return -static_cast<float>(value);
    case 2:
        return std::numeric_limits<float>::quiet_NaN();
    case 3:
        return std::numeric_limits<float>::infinity();
    case 4:
        return static_cast<float>(value) / 256.0f;
    default:
        return static_cast<float>(value % 2048);
    }
}

std::string withoutLineFeeds(const std::string& text)
{
    std::string kept;
    for (const char byte : text)
    {
        if (byte != '\n')
            kept += byte;
    }
    return kept;
}

// The runs' bytes as they must be placed: without their line ends, a line feed or a carriage
// return right before one, also when the two end one run and start the next; a node between them
// leaves the carriage return a character.
class ExpectedText
{
public:
    void addRun(const std::string& run)
    {
        for (const char byte : run)
        {
            if (byte == '\n' && _carriageReturnLast)
                _kept.pop_back();
            if (byte != '\n')
                _kept += byte;
            _carriageReturnLast = byte == '\r';
        }
    }
    void addNode() { _carriageReturnLast = false; }
    const std::string& text() const { return _kept; }

private:
    std::string _kept;
    bool _carriageReturnLast = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto widthChoice = take<uint8_t>(data, size);
    const auto widthValue = take<uint16_t>(data, size);
    const auto unitWidth = take<uint8_t>(data, size);
    const auto flags = take<uint8_t>(data, size);

    auto* richText = new StubbedRichText(static_cast<float>(unitWidth) / 4.0f);
    require(richText->init());
    richText->autorelease();
    richText->ignoreContentAdaptWithSize((flags & 1) != 0);
    richText->setContentSize(tesmo::Size(widthFrom(widthChoice, widthValue), 200.0f));
    richText->setVerticalSpace(static_cast<float>(flags >> 4));

    ExpectedText expected;
    while (size > 0)
    {
        const auto kind = take<uint8_t>(data, size);
        if (kind % 4 == 3)
        {
            const auto width = take<uint8_t>(data, size);
            const auto height = take<uint8_t>(data, size);
            tesmo::Node* node = tesmo::Node::create();
            node->setContentSize(tesmo::Size(width, height));
            richText->pushBackElement(
                tesmo::ui::RichElementCustomNode::create(0, tesmo::Color3B::WHITE, 255, node));
            expected.addNode();
            continue;
        }
        const size_t length = std::min<size_t>(take<uint8_t>(data, size), size);
        const std::string text =
            kind % 4 == 2 ? std::string("\n") : std::string(reinterpret_cast<const char*>(data), length);
        if (kind % 4 != 2)
        {
            data += length;
            size -= length;
        }
        expected.addRun(text);
        richText->pushBackElement(
            tesmo::ui::RichElementText::create(0, tesmo::Color3B::WHITE, 255, text, "stub", 12));
    }
    richText->formatText();

    std::string placed;
    for (tesmo::Node* child : richText->getProtectedChildren().at(0)->getChildren())
    {
        if (child->getTag() == kTextTag)
            placed += child->getName();
    }
    require(withoutLineFeeds(placed) == expected.text());
    richText->getRealSize();
    tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
