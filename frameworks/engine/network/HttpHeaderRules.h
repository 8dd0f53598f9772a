#pragma once

#include <string_view>

// What a request header may hold before it is sent: a name that is an HTTP token and no CR, LF
// or NUL anywhere, so that outside text cannot add header lines or end the request early.
namespace tesmo::network::HttpHeaderRules
{

// A non-empty run of token characters (RFC 9110's tchar).
bool isValidName(std::string_view name);

// Any bytes but CR, LF and NUL.
bool isValidValue(std::string_view value);

// "Name: value" (or "Name:value"): a valid name before the first colon and a valid rest.
bool isValidLine(std::string_view line);

// The headers that frame the message or the connection (Content-Length, Transfer-Encoding,
// Host, Connection and their kin), in any case: the HTTP library writes them, and one set from
// outside could smuggle a second request into the connection.
bool isLibraryOwned(std::string_view name);

} // namespace tesmo::network::HttpHeaderRules
