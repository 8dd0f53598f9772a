#include "network/PushAnswer.h"

#include <rapidjson/document.h>

#include <climits>
#include <cmath>

namespace tesmo::network
{

namespace
{

// The integer value of a JSON number, cut toward zero; nothing outside the int range.
std::optional<int> integerValue(const rapidjson::Value& value)
{
    if (value.IsInt())
        return value.GetInt();
    if (!value.IsNumber())
        return std::nullopt;
    const double number = std::trunc(value.GetDouble());
    if (!std::isfinite(number) || number < INT_MIN || number > INT_MAX)
        return std::nullopt;
    return static_cast<int>(number);
}

// The object's member of that name, or null.
const rapidjson::Value* member(const rapidjson::Value& object, const char* name)
{
    return object.HasMember(name) ? &object[name] : nullptr;
}

} // namespace

std::optional<PushMessage> parsePushAnswer(std::string_view answer)
{
    // Iterative, so deep nesting cannot exhaust the stack; the encoding is checked while parsing.
    constexpr unsigned kFlags = rapidjson::kParseValidateEncodingFlag | rapidjson::kParseIterativeFlag;
    rapidjson::Document document;
    document.Parse<kFlags>(answer.data(), answer.size());
    if (document.HasParseError() || !document.IsObject())
        return std::nullopt;

    const rapidjson::Value* code = member(document, "code");
    if (code == nullptr || integerValue(*code) != 1)
        return std::nullopt;
    const rapidjson::Value* data = member(document, "data");
    if (data == nullptr || !data->IsObject())
        return std::nullopt;
    const rapidjson::Value* nid = member(*data, "nid");
    const rapidjson::Value* content = member(*data, "push_content");
    if (nid == nullptr || content == nullptr || !content->IsString())
        return std::nullopt;
    const std::optional<int> id = integerValue(*nid);
    if (!id)
        return std::nullopt;
    return PushMessage{*id, std::string(content->GetString(), content->GetStringLength())};
}

} // namespace tesmo::network
