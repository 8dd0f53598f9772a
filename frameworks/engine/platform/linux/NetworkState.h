#pragma once

#include <functional>
#include <set>
#include <string>

namespace tesmo::platform
{

// Whether the device is on a network: some interface other than loopback is up and carries a
// default route (IPv4 or IPv6). Read from the kernel's interface and route tables, which
// involves no name lookup and no traffic, so it is safe on the main thread.
class NetworkState
{
public:
    // Answers whether the device is on a network.
    using Probe = std::function<bool()>;

    // 1 when on a network, else 0.
    static int current();

    // Replaces the probe (for tests); null puts the kernel tables back.
    static void setProbe(Probe probe);

    // The kernel tables' answer.
    static bool probeSystem();

    // The interfaces that carry a usable default route in the texts of /proc/net/route and
    // /proc/net/ipv6_route; lines that do not parse are skipped.
    static std::set<std::string> defaultRouteInterfaces(const std::string& ipv4Routes,
                                                        const std::string& ipv6Routes);
};

} // namespace tesmo::platform
