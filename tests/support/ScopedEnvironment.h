#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tesmo::test
{

// Sets or unsets environment variables for one scope and puts back what was
// there before. Not for tests that run threads reading the environment.
class ScopedEnvironment
{
public:
    ScopedEnvironment() = default;
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    ScopedEnvironment& set(const std::string& name, const std::string& value);
    ScopedEnvironment& unset(const std::string& name);

private:
    void remember(const std::string& name);

    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

} // namespace tesmo::test
