#pragma once

#include "platform/linux/NativeValue.h"

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace tesmo::platform
{

// The native classes whose class methods scripts may call by name, standing in for the
// platform's object runtime. It is the allow-list of the script bridge: a class or method
// that was not registered here does not exist for scripts.
//
// A selector is a method name alone (no argument) or followed by one ":" (one dictionary
// argument); each method declares the type code of its result (NativeType).
class NativeClassRegistry
{
public:
    // Receives the dictionary argument, null for a method without one. What it returns is read
    // by the method's result type: a number for the scalar codes, any value for Object, nothing
    // for Void. A method reports failure by throwing a std::exception.
    using Body = std::function<NativeValue(const NativeDictionary* argument)>;

    struct Method
    {
        std::string selector;
        char resultType = NativeType::Void;
        Body body;

        // 0 or 1: the colons of the selector.
        int getArgumentCount() const;
    };

    static NativeClassRegistry& getInstance();

    // Adds the class method, replacing one with the same selector. False, logged, for a class
    // name or selector that cannot be made, a selector with more than one argument, or no body.
    bool addClassMethod(const std::string& className, const std::string& selector, char resultType,
                        Body body);
    // Forgets the class with all its methods.
    void removeClass(const std::string& className);

    bool hasClass(const std::string& className) const;
    // The class method for the selector: only class methods are found, never instance ones.
    std::optional<Method> findClassMethod(const std::string& className, const std::string& selector) const;

    // A selector is letters, digits, "_" and ":", starting with a letter or "_".
    static bool isValidSelector(const std::string& selector);

private:
    NativeClassRegistry() = default;

    mutable std::mutex _mutex;
    std::map<std::string, std::map<std::string, Method>> _classes;
};

} // namespace tesmo::platform
