/*
 * Keeps a locked table from class name to selector to callable method. Registration checks names
 * and argument count before storing anything, and lookup hands out a copy of the method, so the
 * body is called after the lock is released and may itself register or remove classes.
 */
#include "platform/linux/NativeClassRegistry.h"

#include "core/Log.h"

#include <algorithm>

namespace tesmo::platform
{

namespace
{

// Explicit ranges keep the answer independent of the locale and well defined for negative char
// values, such as the bytes of UTF-8 text.
bool isIdentifierStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isIdentifierPart(char c)
{
    return isIdentifierStart(c) || (c >= '0' && c <= '9');
}

bool isValidClassName(const std::string& name)
{
    return !name.empty() && isIdentifierStart(name.front()) &&
           std::all_of(name.begin(), name.end(), isIdentifierPart);
}

} // namespace

int NativeClassRegistry::Method::getArgumentCount() const
{
    return static_cast<int>(std::count(selector.begin(), selector.end(), ':'));
}

NativeClassRegistry& NativeClassRegistry::getInstance()
{
    static NativeClassRegistry registry;
    return registry;
}

// Colons may stand anywhere after the first character here, so "a:b" passes; addClassMethod is
// stricter and refuses it because its one colon is not last.
bool NativeClassRegistry::isValidSelector(const std::string& selector)
{
    if (selector.empty() || !isIdentifierStart(selector.front()))
        return false;
    return std::all_of(selector.begin(), selector.end(),
                       [](char c) { return isIdentifierPart(c) || c == ':'; });
}

bool NativeClassRegistry::addClassMethod(const std::string& className, const std::string& selector,
                                         char resultType, Body body)
{
    Method method{selector, resultType, std::move(body)};
    // The body has already been moved into method, so the emptiness test must look there and not
    // at the parameter.
    if (!isValidClassName(className) || !isValidSelector(selector) || method.getArgumentCount() > 1 ||
        (method.getArgumentCount() == 1 && selector.back() != ':') || !method.body)
    {
        // The precision caps each name at 100 bytes, since a rejected name can have any length.
        log("Cannot register the class method %.100s %.100s", className.c_str(), selector.c_str());
        return false;
    }
    std::lock_guard<std::mutex> lock(_mutex);
    _classes[className].insert_or_assign(selector, std::move(method));
    return true;
}

void NativeClassRegistry::removeClass(const std::string& className)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _classes.erase(className);
}

bool NativeClassRegistry::hasClass(const std::string& className) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _classes.count(className) != 0;
}

std::optional<NativeClassRegistry::Method>
NativeClassRegistry::findClassMethod(const std::string& className, const std::string& selector) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    const auto foundClass = _classes.find(className);
    if (foundClass == _classes.end())
        return std::nullopt;
    const auto foundMethod = foundClass->second.find(selector);
    if (foundMethod == foundClass->second.end())
        return std::nullopt;
    // A copy: the method may change the registry while it runs.
    return foundMethod->second;
}

} // namespace tesmo::platform
