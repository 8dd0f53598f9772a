/*
 * Checks how a named setting is found, first in text passed in directly, then through the
 * environment with a settings file as the fallback. The path of that file is itself an environment
 * variable, so the tests write files into a temporary folder, point the variable at them and read.
 * A file that cannot be used gives no value and one line of output.
 */
#include "platform/linux/DeploymentSettings.h"

#include "platform/FileFixtures.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

using tesmo::platform::findDeploymentSetting;
using tesmo::platform::kDeploymentSettingsFileVariable;
using tesmo::platform::readDeploymentSetting;

TEST(DeploymentSettings, FindsNameValueLines)
{
    // Spaces around name and value and the carriage return are trimmed, the first of two equal
    // names wins, only the first equals sign splits a line, and the last line needs no line end.
    const std::string file = "# keys of this deployment\n"
                             "  TESMO_A = first value  \r\n"
                             "TESMO_A=shadowed\n"
                             "TESMO_EMPTY=\n"
                             "no equals sign\n"
                             "#TESMO_B=commented\n"
                             "TESMO_C=x=y\n"
                             "TESMO_LAST=no line end";
    // "TESMO" begins several names in the text but finds nothing: a name has to match whole.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"TESMO_A", "first value"}, {"TESMO_EMPTY", std::nullopt}, {"TESMO_B", std::nullopt},
        {"TESMO_C", "x=y"},         {"TESMO_LAST", "no line end"}, {"TESMO", std::nullopt},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(findDeploymentSetting(file, name), expected) << name;
}

TEST(DeploymentSettings, TheEnvironmentComesBeforeTheFile)
{
    tesmo::testing::TempFolder folder;
    tesmo::testing::writeBytes(folder / "settings", "TESMO_TEST_KEY=from file\nTESMO_TEST_OTHER=other\n");
    tesmo::test::ScopedEnvironment environment;
    environment.set(kDeploymentSettingsFileVariable, folder / "settings")
        .set("TESMO_TEST_KEY", "from environment");
    EXPECT_EQ(readDeploymentSetting("TESMO_TEST_KEY"), "from environment");
    EXPECT_EQ(readDeploymentSetting("TESMO_TEST_OTHER"), "other");
    // With the variable gone, the same name falls through to the file.
    environment.unset("TESMO_TEST_KEY");
    EXPECT_EQ(readDeploymentSetting("TESMO_TEST_KEY"), "from file");
    EXPECT_EQ(readDeploymentSetting("TESMO_TEST_MISSING"), std::nullopt);
}

TEST(DeploymentSettings, AnUnreadableOrOversizedFileGivesNothingAndNoValueIsLogged)
{
    tesmo::testing::TempFolder folder;
    const std::string secret = "TESMO_TEST_KEY=s3cr3t-value\n";
    // The setting stands complete at the start, yet the file is 28 bytes over the limit and is
    // refused whole, not read up to the limit.
    tesmo::testing::writeBytes(folder / "big",
                               secret + std::string(tesmo::platform::kMaxDeploymentSettingsBytes, '#'));
    tesmo::test::ScopedEnvironment environment;
    // A value in the environment would win, and the file would not be tried.
    environment.unset("TESMO_TEST_KEY");

    environment.set(kDeploymentSettingsFileVariable, folder / "big");
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(readDeploymentSetting("TESMO_TEST_KEY"), std::nullopt);
    environment.set(kDeploymentSettingsFileVariable, folder / "missing");
    EXPECT_EQ(readDeploymentSetting("TESMO_TEST_KEY"), std::nullopt);
    // A folder exists at this path but cannot be read as a file.
    environment.set(kDeploymentSettingsFileVariable, folder.path());
    EXPECT_EQ(readDeploymentSetting("TESMO_TEST_KEY"), std::nullopt);
    const std::string output = ::testing::internal::GetCapturedStdout();
    // One line for each of the three failed reads.
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 3) << output;
    EXPECT_NE(output.find("Cannot read the deployment settings file " + folder.path()), std::string::npos) << output;
    // Only a piece of the value is searched for, so a value logged in part is caught too.
    EXPECT_EQ(output.find("s3cr3t"), std::string::npos);
}

} // namespace
