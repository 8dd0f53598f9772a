#pragma once

#include <algorithm>
#include <cctype>
#include <string>

namespace tesmo::model_path
{

// The last four characters in lower case (".obj", ".c3b", ".c3t"); "" for a shorter path.
inline std::string lowerCaseEnding(const std::string& path)
{
    if (path.size() < 4)
        return {};
    std::string ending = path.substr(path.size() - 4);
    std::transform(ending.begin(), ending.end(), ending.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ending;
}

// Everything up to and including the last "/"; "" when there is none.
inline std::string directoryOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace tesmo::model_path
