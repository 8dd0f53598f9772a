#pragma once

#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

namespace tesmo::platform
{

// What an SDK stand-in was asked, in order: one line per call with the receiver and the
// selector in the SDK's own terms, then the arguments, as in
// "TDGAItem onUse:itemNumber: sword, 2". Stand-ins pass secrets (keys) only as placeholders.
class SdkCallRecorder
{
public:
    void record(const std::string& receiver, const std::string& selector,
                std::initializer_list<std::string> arguments = {});

    std::vector<std::string> getCalls() const;
    void clear();

    // Shortest decimal text that reads back as the number: 6 as "6", 15.5 as "15.5".
    static std::string numberText(double value);

private:
    mutable std::mutex _mutex;
    std::vector<std::string> _calls;
};

} // namespace tesmo::platform
