#pragma once

#include <cstddef>

// The deciphering half of XXTEA (corrected block TEA) as ciphered scripts use it: the body is
// a whole number of 32-bit little-endian words whose last word, once deciphered, holds the
// plain length in bytes. Only the first 16 key bytes count; a shorter key is zero-padded.
//
// Returns a new buffer of the plain bytes followed by one zero byte, to be released with
// free(), and sets *resultLength to the plain length; returns null and a length of 0 when the
// body is shorter than two words or its length word is out of range (a wrong key, a damaged
// file). A body whose length is not a multiple of 4 is read as if zero-padded.
unsigned char* xxtea_decrypt(const unsigned char* data, size_t dataLength, const unsigned char* key,
                             size_t keyLength, size_t* resultLength);
