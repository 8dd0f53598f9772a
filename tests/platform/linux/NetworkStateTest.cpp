/*
 * Checks how NetworkState finds interfaces with a default route in the text of the kernel's IPv4
 * and IPv6 route tables, and how an injected probe replaces the real check. The tables are passed
 * in as strings, so the parsing does not depend on the machine.
 */
#include "platform/linux/NetworkState.h"

#include <gtest/gtest.h>

namespace
{

using tesmo::platform::NetworkState;
using Names = std::set<std::string>;

const char* const kIpv4Header =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

TEST(NetworkState, FindsInterfacesWithAUsableDefaultRoute)
{
    // Only eth0 qualifies. eth1 has a destination other than zero, so it is no default route, and
    // lo is left out although its route is up. Lines that are too short or have unreadable flags
    // are skipped without losing the rest.
    const std::string ipv4 = std::string(kIpv4Header) +
                             "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
                             "eth1\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
                             "wlan0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n" // not up
                             "tun0\t00000000\t00000000\t0201\t0\t0\t0\t00000000\t0\t0\t0\n"  // reject
                             "lo\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n"
                             "short\t00000000\n"
                             "bad\t00000000\t0\tzz\t0\t0\t0\t00000000\n";
    // Only wwan0 qualifies. The eth2 route has a prefix length of 40 in hexadecimal, which is 64
    // bits, and the lo route is not up.
    const std::string ipv6 =
        "fd000000000000000000000000000000 40 00000000000000000000000000000000 00 "
        "00000000000000000000000000000000 00000100 00000001 00000000 00000001     eth2\n"
        "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
        "fd000000000000000000000000000001 00000400 00000002 00000000 00000003     wwan0\n"
        "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
        "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200       lo\n";
    EXPECT_EQ(NetworkState::defaultRouteInterfaces(ipv4, ipv6), (Names{"eth0", "wwan0"}));
    EXPECT_EQ(NetworkState::defaultRouteInterfaces(kIpv4Header, ""), Names{});
    EXPECT_EQ(NetworkState::defaultRouteInterfaces("", ""), Names{});
}

TEST(NetworkState, AnInjectedProbeDecides)
{
    NetworkState::setProbe([] { return true; });
    EXPECT_EQ(NetworkState::current(), 1);
    NetworkState::setProbe([] { return false; });
    EXPECT_EQ(NetworkState::current(), 0);
    // A null probe brings back the system check, which also keeps the injected ones from affecting
    // later tests.
    NetworkState::setProbe(nullptr);
    EXPECT_EQ(NetworkState::current(), NetworkState::probeSystem() ? 1 : 0);
}

} // namespace
