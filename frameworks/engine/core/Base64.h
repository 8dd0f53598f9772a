#pragma once

#include <cstddef>

namespace tesmo
{

// Decodes standard base64 text (RFC 4648 alphabet). Characters outside the alphabet, such
// as line breaks, are skipped; decoding stops at the first "="; the characters of an
// incomplete last group without "=" are dropped. Returns the number of bytes written to a
// new malloc'ed buffer (inLength * 3 / 4 + 1 bytes) that the caller frees; on malformed
// input (a single character left before "=") or a failed allocation, 0 with *out null.
// Empty text yields 0 bytes and a one-byte buffer.
size_t base64Decode(const unsigned char* in, size_t inLength, unsigned char** out);

} // namespace tesmo
