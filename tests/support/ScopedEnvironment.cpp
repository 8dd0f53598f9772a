/*
 * Each set() or unset() first pushes the variable's present state onto saved_, then changes it;
 * the destructor walks that list backwards.
 */
#include "support/ScopedEnvironment.h"

#include <cstdlib>

namespace tesmo::test
{

ScopedEnvironment::~ScopedEnvironment()
{
    // Newest first, so a variable changed twice ends as it was before both.
    for (auto entry = saved_.rbegin(); entry != saved_.rend(); ++entry)
    {
        if (entry->second)
            setenv(entry->first.c_str(), entry->second->c_str(), 1);
        else
            unsetenv(entry->first.c_str());
    }
}

void ScopedEnvironment::remember(const std::string& name)
{
    const char* value = std::getenv(name.c_str());
    // The value is copied because a later setenv may invalidate getenv's pointer; nullopt keeps an
    // absent variable apart from an empty one.
    saved_.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
}

ScopedEnvironment& ScopedEnvironment::set(const std::string& name, const std::string& value)
{
    remember(name);
    setenv(name.c_str(), value.c_str(), 1);
    return *this;
}

ScopedEnvironment& ScopedEnvironment::unset(const std::string& name)
{
    remember(name);
    unsetenv(name.c_str());
    return *this;
}

} // namespace tesmo::test
