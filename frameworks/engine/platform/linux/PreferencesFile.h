#pragma once

#include "platform/linux/PreferenceValue.h"

#include <cstddef>
#include <optional>
#include <string>

namespace tesmo
{
namespace PreferencesFile
{

// The file form of the preferences store, all numbers little-endian:
//   "TESMOPRF", version (u32, 1), entry count (u32),
//   per entry in increasing key order: kind (u8), key length (u32), key, value length (u32), value,
//   CRC-32 of everything before it (u32).
// Kinds: 1 boolean (one byte, 0 or 1), 2 integer (4 bytes), 3 float (4 bytes, IEEE bits),
// 4 double (8 bytes, IEEE bits), 5 string, 6 bytes. Strings and bytes are kept exactly.

// Files larger than this are refused, on reading and on writing alike.
constexpr size_t kMaxFileSize = 0x7fffffff;

// The file's bytes; nothing when they would exceed kMaxFileSize.
std::optional<std::string> encode(const PreferenceMap& preferences);

// The preferences of a file exactly as encode writes it; nothing for any other bytes (wrong
// header, checksum or lengths, unknown kinds, keys out of order or repeated, bytes left over).
std::optional<PreferenceMap> decode(const unsigned char* bytes, size_t size);

} // namespace PreferencesFile
} // namespace tesmo
