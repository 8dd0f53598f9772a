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

} // namespace

std::optional<PushMessage> parsePushAnswer(std::string_view answer)
{
    // Iterative, so deep nesting cannot exhaust the stack; the encoding is checked while parsing.
    constexpr unsigned kFlags = rapidjson::kParseValidateEncodingFlag | rapidjson::kParseIterativeFlag;
    rapidjson::Document document;
    document.Parse<kFlags>(answer.data(), answer.size());
    if (document.HasParseError() || !document.IsObject())
        return std::nullopt;

    const auto code = document.FindMember("code");
    if (code == document.MemberEnd() || integerValue(code->value) != 1)
        return std::nullopt;
    const auto data = document.FindMember("data");
    if (data == document.MemberEnd() || !data->value.IsObject())
        return std::nullopt;
    const auto nid = data->value.FindMember("nid");
    const auto content = data->value.FindMember("push_content");
    if (nid == data->value.MemberEnd() || content == data->value.MemberEnd() || !content->value.IsString())
        return std::nullopt;
    const std::optional<int> id = integerValue(nid->value);
    if (!id)
        return std::nullopt;
    return PushMessage{*id, std::string(content->value.GetString(), content->value.GetStringLength())};
}

} // namespace tesmo::network
