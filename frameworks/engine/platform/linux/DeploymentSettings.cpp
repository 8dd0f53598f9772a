/*
 * Looks a setting up in the environment first and only then in the settings file. The file's path
 * is itself an environment setting, and the file is read again on each lookup that gets that far.
 * Its text goes to findDeploymentSetting, which works on a plain string and touches no file.
 */
#include "platform/linux/DeploymentSettings.h"

#include "core/Log.h"
#include "platform/linux/EnvironmentSettings.h"

#include <fstream>

namespace tesmo::platform
{

namespace
{

std::string trimmed(const std::string& text)
{
    constexpr const char* blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    // In "  a b \n" the first non-blank is at 2 and the last at 4, so 4 - 2 + 1 = 3 characters
    // remain, the inner blank included.
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::optional<std::string> readSettingsFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        log("Cannot read the deployment settings file %.300s", path.c_str());
        return std::nullopt;
    }
    // One byte beyond the limit is asked for: a count of 65537 shows that the file is too large
    // without reading the rest. A shorter file merely hits its end, which does not set the bad
    // bit.
    std::string text(kMaxDeploymentSettingsBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A folder opens as a stream and fails only when read.
    if (in.bad())
    {
        log("Cannot read the deployment settings file %.300s", path.c_str());
        return std::nullopt;
    }
    const auto length = static_cast<size_t>(in.gcount());
    if (length > kMaxDeploymentSettingsBytes)
    {
        log("The deployment settings file %.300s is larger than %zu bytes; ignored", path.c_str(),
            kMaxDeploymentSettingsBytes);
        return std::nullopt;
    }
    text.resize(length);
    return text;
}

} // namespace

std::optional<std::string> findDeploymentSetting(const std::string& fileText, const std::string& name)
{
    size_t start = 0;
    while (start < fileText.size())
    {
        size_t end = fileText.find('\n', start);
        if (end == std::string::npos)
            end = fileText.size();
        const std::string line = trimmed(fileText.substr(start, end - start));
        start = end + 1;
        // The first equals sign splits the line, so "KEY = a=b" gives "a=b".
        const size_t equals = line.find('=');
        if (line.empty() || line.front() == '#' || equals == std::string::npos)
            continue;
        if (trimmed(line.substr(0, equals)) != name)
            continue;
        std::string value = trimmed(line.substr(equals + 1));
        // An empty first match ends the search; a later line for the same name is not tried.
        if (value.empty())
            return std::nullopt;
        return value;
    }
    return std::nullopt;
}

std::optional<std::string> readDeploymentSetting(const char* name)
{
    if (std::optional<std::string> value = readSetting(name))
        return value;
    const std::optional<std::string> file = readSetting(kDeploymentSettingsFileVariable);
    if (!file)
        return std::nullopt;
    const std::optional<std::string> text = readSettingsFile(*file);
    return text ? findDeploymentSetting(*text, name) : std::nullopt;
}

} // namespace tesmo::platform
