#include "core/Log.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(Log, WritesPrefixTextAndLineFeed)
{
    ::testing::internal::CaptureStdout();
    tesmo::log("%s=%d", "answer", 42);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "tesmo: answer=42\n");
}

TEST(Log, CutsLongTextAtTheLimit)
{
    const std::string longText(20000, 'x');
    ::testing::internal::CaptureStdout();
    tesmo::log("%s", longText.c_str());
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "tesmo: " + std::string(16380, 'x') + "\n");
}

} // namespace
