#pragma once

#include "renderer/Texture2D.h"

#include <cstddef>

namespace tesmo
{

// Outcome of a TGA parse, kept in sImageTGA::status. 1 is never produced.
constexpr int kTGAStatusOk = 0;
constexpr int kTGAStatusTruncated = 2;        // the data ends before the last pixel
constexpr int kTGAStatusColourMapped = 3;     // image type 1
constexpr int kTGAStatusNoHeaderOrMemory = 4; // under 18 bytes, or the pixels cannot be held
constexpr int kTGAStatusUnsupported = 5;      // another image type, pixel depth or size

// Image types the reader takes.
constexpr unsigned char kTGATypeColourMapped = 1;
constexpr unsigned char kTGATypeTrueColour = 2;
constexpr unsigned char kTGATypeGreyscale = 3;
constexpr unsigned char kTGATypeRunLengthTrueColour = 10;

constexpr std::size_t kTGAHeaderSize = 18;

// A parsed TGA file: the pixels as the picture is seen, left column first, in the row order the
// reader asked for (tgaLoadBuffer gives the bottom row first, as tile maps index into it, whatever
// the file's origin); 24- and 32-bit pixels are turned from BGR(A) into RGB(A), 16-bit ones are kept
// as stored unless expanded (tgaLoadPictureBuffer).
struct sImageTGA
{
    int status = kTGAStatusOk;
    unsigned char type = 0;
    unsigned char pixelDepth = 0; // bits per pixel
    signed short width = 0;
    signed short height = 0;
    unsigned char* imageData = nullptr; // width × height × (pixelDepth / 8) bytes from malloc
    int flipped = 0;                    // 1 while the rows are stored top row first
};

// Parses a whole TGA file held in memory, bottom row first; null only for null bytes. Every other
// outcome is a record whose status tells it; release it with tgaDestroy. The image ID and a colour
// map the picture does not use are skipped, and a file stored right to left is turned round.
sImageTGA* tgaLoadBuffer(const unsigned char* buffer, std::size_t length);

// The same with the rows top first, as every other picture file gives them, and 16-bit (and
// 15-bit) pixels expanded to RGB888, or RGBA8888 when the file gives them an alpha bit.
sImageTGA* tgaLoadPictureBuffer(const unsigned char* buffer, std::size_t length);

// Reads the file through FileUtils and parses it; null when the file is missing or empty.
sImageTGA* tgaLoad(const char* path);

// Releases the pixels and the record; null is ignored.
void tgaDestroy(sImageTGA* info);

// Reads type, size, depth and row order from the 18-byte header; false with status 4 when the
// data is shorter.
bool tgaLoadHeader(const unsigned char* buffer, std::size_t length, sImageTGA* info);

// Copies the pixels of an uncompressed image (types 2 and 3), in the file's order, into the
// record's allocated image data; false with status 2 when the data is too short.
bool tgaLoadImageData(const unsigned char* buffer, std::size_t length, sImageTGA* info);

// Expands the run-length packets of a type 10 image, in the file's order, into the record's
// allocated image data; false with status 2 when the data ends before the last pixel.
bool tgaLoadRLEImageData(const unsigned char* buffer, std::size_t length, sImageTGA* info);

// Reverses the row order and with it the flipped field.
void tgaFlipImage(sImageTGA* info);

// The pixel format the parsed pixels are in: RGBA8888, RGB888 or RGB5A1 (16-bit pixels are passed
// on unchanged) for truecolour images of 32, 24 or 16 bits, I8 for 8-bit greyscale, NONE for
// anything else.
Texture2D::PixelFormat tgaPixelFormat(const sImageTGA& info);

} // namespace tesmo
