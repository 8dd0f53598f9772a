#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

int main(int argc, char** argv)
{
    // Per-run folders that tests may write into; HOME and XDG_* point below this.
    if (const char* home = std::getenv("HOME"))
    {
        std::error_code ignored;
        std::filesystem::create_directories(home, ignored);
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
