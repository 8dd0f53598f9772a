#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tesmo::extension
{

// A point where a test build stops a hot update, named by the TESMO_UPDATE_FAULT environment
// variable: "download:N" (the package file holds N bytes), "entry:K" (K entries unpacked),
// "before-swap", "after-swap" kill the process with SIGKILL there; "exchange-einval" makes the
// swap fail as a file system without the exchange would. Builds without TESMO_UPDATE_FAULTS never
// read the variable and never stop.
class UpdateFault
{
public:
    enum class Point
    {
        None,
        Download,
        Entry,
        BeforeSwap,
        AfterSwap,
        ExchangeEinval,
    };

    UpdateFault() = default;

    // The fault the environment names in a test build; none otherwise, or when the text is not
    // one of the forms above.
    static UpdateFault fromEnvironment();
    static UpdateFault parse(std::string_view text);
    // Whether this build honours TESMO_UPDATE_FAULT.
    static bool isCompiledIn();

    Point getPoint() const { return _point; }
    uint64_t getCount() const { return _count; }

    // How many of `incoming` package bytes may still be written after `written`: all of them
    // unless the download stops within them.
    size_t downloadBytesAllowed(uint64_t written, size_t incoming) const;
    // Stops once the package file holds the named byte count.
    void atDownloaded(uint64_t written) const;
    // Stops before the entry of that index (from 0) is unpacked.
    void atEntry(uint64_t index) const;
    void beforeSwap() const;
    void afterSwap() const;
    bool refusesExchange() const { return _point == Point::ExchangeEinval; }

private:
    UpdateFault(Point point, uint64_t count) : _point(point), _count(count) {}
    static void stopHere();

    Point _point = Point::None;
    uint64_t _count = 0;
};

} // namespace tesmo::extension
