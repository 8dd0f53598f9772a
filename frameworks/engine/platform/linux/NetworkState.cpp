/*
 * Decides whether the machine is on a network by comparing two sets of interface names: those with
 * a default route in the kernel's IPv4 and IPv6 tables, and those that getifaddrs reports as up,
 * running and not loopback. One name in both is enough. An installed probe replaces this whole
 * check. It is kept in a static without a lock, so it must not be replaced while another thread
 * asks.
 */
#include "platform/linux/NetworkState.h"

#include <ifaddrs.h>
#include <net/if.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace tesmo::platform
{

namespace
{

constexpr unsigned long kRouteUp = 0x0001;
constexpr unsigned long kRouteReject = 0x0200;
constexpr size_t kMaxTableBytes = 4 * 1024 * 1024;

NetworkState::Probe& installedProbe()
{
    static NetworkState::Probe probe;
    return probe;
}

std::string readTable(const char* path)
{
    std::ifstream in(path);
    std::string text;
    char chunk[4096];
    // The last, short read sets the stream's fail state but still delivers bytes, which gcount
    // reveals. A file that cannot be opened yields empty text and therefore no routes.
    while (text.size() < kMaxTableBytes && (in.read(chunk, sizeof chunk) || in.gcount() > 0))
        text.append(chunk, static_cast<size_t>(in.gcount()));
    return text;
}

std::vector<std::string> fieldsOf(const std::string& line)
{
    std::istringstream stream(line);
    return std::vector<std::string>(std::istream_iterator<std::string>(stream),
                                    std::istream_iterator<std::string>());
}

bool parseHex(const std::string& text, unsigned long& value)
{
    // Eight digits hold 32 bits, so the result cannot overflow. The end pointer must reach the end
    // of the text, so "00g1" fails although strtoul reads its leading zeros.
    if (text.empty() || text.size() > 8)
        return false;
    char* end = nullptr;
    value = std::strtoul(text.c_str(), &end, 16);
    return end == text.c_str() + text.size();
}

bool isAllZeros(const std::string& text)
{
    return !text.empty() && text.find_first_not_of('0') == std::string::npos;
}

// For example, flags 0003 pass, while 0201 has the up bit but also the reject bit and fails.
bool usableRoute(const std::string& flagsText)
{
    unsigned long flags = 0;
    return parseHex(flagsText, flags) && (flags & kRouteUp) != 0 && (flags & kRouteReject) == 0;
}

// Iface Destination Gateway Flags RefCnt Use Metric Mask ...; the first line is a header.
void addIpv4Defaults(const std::string& table, std::set<std::string>& interfaces)
{
    std::istringstream lines(table);
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line))
    {
        const std::vector<std::string> fields = fieldsOf(line);
        if (fields.size() >= 8 && fields[1].size() == 8 && isAllZeros(fields[1]) && fields[7].size() == 8 &&
            isAllZeros(fields[7]) && usableRoute(fields[3]))
            interfaces.insert(fields[0]);
    }
}

// Destination, prefix length, source, prefix length, next hop, metric, references, use, flags,
// device; no header.
void addIpv6Defaults(const std::string& table, std::set<std::string>& interfaces)
{
    std::istringstream lines(table);
    std::string line;
    while (std::getline(lines, line))
    {
        const std::vector<std::string> fields = fieldsOf(line);
        // The prefix length is hexadecimal text. An all-zero destination with prefix "80", which
        // is 128, names a single address, so only "00" counts as a default.
        if (fields.size() >= 10 && fields[0].size() == 32 && isAllZeros(fields[0]) && fields[1] == "00" &&
            usableRoute(fields[8]))
            interfaces.insert(fields[9]);
    }
}

std::set<std::string> upInterfacesBesidesLoopback()
{
    std::set<std::string> names;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return names;
    constexpr unsigned int wanted = IFF_UP | IFF_RUNNING;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next)
    {
        // The list has an entry per address, so an interface may repeat; the set merges the
        // repeats. Names are copied because freeifaddrs releases the originals.
        if (entry->ifa_name != nullptr && (entry->ifa_flags & wanted) == wanted &&
            (entry->ifa_flags & IFF_LOOPBACK) == 0)
            names.insert(entry->ifa_name);
    }
    ::freeifaddrs(list);
    return names;
}

} // namespace

int NetworkState::current()
{
    const Probe& probe = installedProbe();
    return (probe ? probe() : probeSystem()) ? 1 : 0;
}

void NetworkState::setProbe(Probe probe)
{
    installedProbe() = std::move(probe);
}

bool NetworkState::probeSystem()
{
    const std::set<std::string> routed =
        defaultRouteInterfaces(readTable("/proc/net/route"), readTable("/proc/net/ipv6_route"));
    // Without a default route no interface can qualify, so the interface list is not fetched.
    if (routed.empty())
        return false;
    for (const std::string& name : upInterfacesBesidesLoopback())
    {
        if (routed.count(name) != 0)
            return true;
    }
    return false;
}

std::set<std::string> NetworkState::defaultRouteInterfaces(const std::string& ipv4Routes,
                                                           const std::string& ipv6Routes)
{
    std::set<std::string> interfaces;
    addIpv4Defaults(ipv4Routes, interfaces);
    addIpv6Defaults(ipv6Routes, interfaces);
    interfaces.erase("lo");
    return interfaces;
}

} // namespace tesmo::platform
