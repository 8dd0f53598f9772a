// Feeds arbitrary answer header bytes, split at line feeds as the XMLHttpRequest splits them, to
// its header parser, and arbitrary request headers to setRequestHeader: the recorded names hold
// no colon and their values no line feed, the status text comes from the input, and a request
// header is accepted exactly when it is a token the HTTP client does not set itself and a value
// without line breaks.
#include "FuzzRequire.h"
#include "network/HttpHeaderRules.h"
#include "scripting/lua-bindings/manual/LuaMinXmlHttpRequest.h"

#include <cstdint>
#include <string>

using tesmo::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    auto* request = new tesmo::LuaMinXmlHttpRequest();
    size_t start = 0;
    while (start <= bytes.size())
    {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        const std::string line = bytes.substr(start, end - start);
        request->_gotHeader(line);
        require(request->getStatusText().size() <= bytes.size() + 1);
        start = end + 1;
    }
    for (const auto& [name, value] : request->getHttpHeader())
    {
        require(name.find(':') == std::string::npos);
        require(value.find('\n') == std::string::npos);
    }

    // The first byte splits the rest into a name and a value.
    if (!bytes.empty())
    {
        const size_t split = static_cast<unsigned char>(bytes[0]) % bytes.size();
        const std::string name = bytes.substr(1, split);
        const std::string value = bytes.substr(1 + name.size());
        const bool accepted = request->setRequestHeader(name, value);
        require(accepted == (tesmo::network::HttpHeaderRules::isValidName(name) &&
                             tesmo::network::HttpHeaderRules::isValidValue(value) &&
                             !tesmo::network::HttpHeaderRules::isLibraryOwned(name)));
        if (accepted)
            require(tesmo::network::HttpHeaderRules::isValidLine(name + ": " + value));
    }
    request->release();
    return 0;
}
