#pragma once

#include <cstddef>
#include <string_view>

namespace tesmo
{
namespace ConsoleReplies
{

// The fixed replies of the debug console go out with their terminating zero byte, as
// terminal clients of the console expect.
template<size_t N>
constexpr std::string_view withZeroByte(const char (&text)[N])
{
    return std::string_view(text, N);
}

inline constexpr std::string_view kPrompt = withZeroByte("> ");
inline constexpr std::string_view kUnknownCommand =
    withZeroByte("Unknown command. Type 'help' for options\n");
inline constexpr std::string_view kUnknownError = withZeroByte("Unknown error!\n");
inline constexpr std::string_view kUploadInvalidArgs =
    withZeroByte("upload: invalid args! Type 'help' for options\n");
inline constexpr std::string_view kHelpHeader = withZeroByte("\nAvailable commands:\n");
inline constexpr std::string_view kUploadInvalidFileName = withZeroByte("upload: invalid file name!\n");
inline constexpr std::string_view kCannotCreateFile = withZeroByte("can't create file!\n");

} // namespace ConsoleReplies
} // namespace tesmo
