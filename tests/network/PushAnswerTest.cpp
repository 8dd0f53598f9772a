#include "network/PushAnswer.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using tesmo::network::parsePushAnswer;

TEST(PushAnswer, AMessageNeedsCodeOneAndTypedFields)
{
    struct Case
    {
        std::string answer;
        bool message;
        int nid;
        std::string content;
    };
    const Case cases[] = {
        {R"({"code":1,"data":{"nid":42,"push_content":"hi"}})", true, 42, "hi"},
        {R"( {"data":{"push_content":"a\u0000b","nid":-3},"code":1.0,"extra":[]} )", true, -3,
         std::string("a\0b", 3)},
        {R"({"code":1,"data":{"nid":42.9,"push_content":""}})", true, 42, ""},
        {R"({"code":1.5,"data":{"nid":2147483647,"push_content":"x"}})", true, 2147483647, "x"},
        {R"({"code":1,"data":{"nid":2147483648,"push_content":"x"}})", false, 0, ""},
        {R"({"code":2,"data":{"nid":1,"push_content":"x"}})", false, 0, ""},
        {R"({"code":true,"data":{"nid":1,"push_content":"x"}})", false, 0, ""},
        {R"({"code":1,"data":null})", false, 0, ""},
        {R"({"code":1,"data":{"nid":null,"push_content":"x"}})", false, 0, ""},
        {R"({"code":1,"data":{"nid":1,"push_content":["x"]}})", false, 0, ""},
        {R"({"code":1,"data":{"nid":1,"push_content":"x"}} trailing)", false, 0, ""},
        {"{\"code\":1,\"data\":{\"nid\":1,\"push_content\":\"\xFF\"}}", false, 0, ""},
        {std::string(100000, '['), false, 0, ""},
        {"", false, 0, ""},
    };
    for (const Case& c : cases)
    {
        const auto message = parsePushAnswer(c.answer);
        ASSERT_EQ(message.has_value(), c.message) << c.answer.substr(0, 80);
        if (message)
        {
            EXPECT_EQ(message->nid, c.nid) << c.answer;
            EXPECT_EQ(message->content, c.content) << c.answer;
        }
    }
}

} // namespace
