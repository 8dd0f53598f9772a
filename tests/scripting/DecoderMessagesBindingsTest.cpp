// What the picture libraries say of a damaged file, an envelope that does not unpack, and a
// shader that does not compile reach the log once, as the client's own lines, however often a
// game asks: a file written again, still damaged, is named again once; nothing goes to standard
// error.

#include "platform/JPEGCodec.h"
#include "platform/PNGCodec.h"
#include "scripting/ScriptedFileFolder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>

namespace tesmo::test::decoder_messages
{
namespace
{

std::string bytesOf(const EncodedBytes& encoded)
{
    return std::string(reinterpret_cast<const char*>(encoded.data.get()), encoded.length);
}

// Pixels no compressor shrinks, so that a wrapped picture is long enough to cut.
std::string noisePixels(int width, int height, int channels, unsigned seed)
{
    std::mt19937 random(seed);
    std::string pixels(std::size_t(width) * height * channels, '\0');
    for (char& byte : pixels)
        byte = static_cast<char>(random() & 0xff);
    return pixels;
}

std::string png(int side, unsigned seed)
{
    const std::string pixels = noisePixels(side, side, 4, seed);
    return bytesOf(*encodePng(reinterpret_cast<const unsigned char*>(pixels.data()), side, side, true));
}

std::string jpeg(int side, unsigned seed)
{
    const std::string pixels = noisePixels(side, side, 3, seed);
    return bytesOf(*encodeJpeg(reinterpret_cast<const unsigned char*>(pixels.data()), side, side, 90));
}

void appendBigEndian32(std::string& bytes, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<char>((value >> shift) & 0xff));
}

// The PNG with a text chunk after its header whose checksum is wrong: libpng only warns.
std::string pngWithDamagedText(const std::string& picture, const std::string& text)
{
    std::string chunk;
    appendBigEndian32(chunk, static_cast<uint32_t>(text.size()));
    chunk += "tEXt" + text;
    appendBigEndian32(chunk, 0x12345678);
    // The signature (8 bytes), then the header chunk (12 + 13).
    return picture.substr(0, 33) + chunk + picture.substr(33);
}

void appendLittleEndian(std::string& bytes, uint32_t value, int size)
{
    for (int at = 0; at < size; ++at)
        bytes.push_back(static_cast<char>((value >> (8 * at)) & 0xff));
}

// A 2 x 2 grey TIFF whose last tag is one libtiff does not know.
std::string tiffWithUnknownTag(uint16_t unknownTag)
{
    struct Entry
    {
        uint16_t tag;
        uint16_t type;
        uint32_t value;
    };
    constexpr uint16_t kShort = 3;
    constexpr uint16_t kLong = 4;
    constexpr uint32_t kPixelsAt = 8 + 2 + 10 * 12 + 4;
    const Entry entries[] = {{256, kShort, 2}, {257, kShort, 2},        {258, kShort, 8}, {259, kShort, 1},
                             {262, kShort, 1}, {273, kLong, kPixelsAt}, {277, kShort, 1}, {278, kShort, 2},
                             {279, kLong, 4},  {unknownTag, kShort, 1}};
    std::string bytes = "II";
    appendLittleEndian(bytes, 42, 2);
    appendLittleEndian(bytes, 8, 4);
    appendLittleEndian(bytes, 10, 2);
    for (const Entry& entry : entries)
    {
        appendLittleEndian(bytes, entry.tag, 2);
        appendLittleEndian(bytes, entry.type, 2);
        appendLittleEndian(bytes, 1, 4);
        appendLittleEndian(bytes, entry.value, 4);
    }
    appendLittleEndian(bytes, 0, 4);
    return bytes + "\x10\x60\xa0\xf0";
}

std::string deflated(const std::string& bytes, int windowBits)
{
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, bytes.size()) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// A CCZ envelope: its magic, zlib (0), version 2, a reserved word, the unpacked length, the stream.
std::string ccz(const std::string& bytes)
{
    std::string wrapped = "CCZ!";
    wrapped += std::string("\0\0\0\2\0\0\0\0", 8);
    appendBigEndian32(wrapped, static_cast<uint32_t>(bytes.size()));
    return wrapped + deflated(bytes, 15);
}

std::string gzip(const std::string& bytes)
{
    return deflated(bytes, 15 + 16);
}

std::string cutShort(const std::string& bytes, std::size_t keptPerCent)
{
    return bytes.substr(0, bytes.size() * keptPerCent / 100);
}

// One damaged file: the call a game makes ("%s" its name), two damaged forms, what each ask gives,
// and the start of the one line (after "tesmo: ").
struct Damaged
{
    const char* name;
    std::string file;
    std::string call;
    std::string damaged;
    std::string damagedAgain;
    const char* loaded;
    std::string line;
};

class DecoderMessagesBindingsTest : public ScriptedFileFolder
{
protected:
    static constexpr int kAsks = 3;

    void SetUp() override
    {
        ScriptedFileFolder::SetUp();
        writeFile("plain.fsh", "void main() { gl_FragColor = vec4(1.0); }\n");
    }

    // Asks kAsks times; whether each loaded, and what went to standard output and standard error.
    struct Asked
    {
        std::string loaded;
        std::string logged;
        std::string errors;
    };
    Asked ask(const std::string& call)
    {
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        Asked asked;
        for (int round = 0; round < kAsks; ++round)
        {
            asked.loaded += eval(call) + " ";
            PoolManager::getInstance()->getCurrentPool()->clear();
        }
        asked.errors = ::testing::internal::GetCapturedStderr();
        asked.logged = ::testing::internal::GetCapturedStdout();
        return asked;
    }

    void expectNamedOnce(const Damaged& damaged, const char* stage)
    {
        SCOPED_TRACE(stage);
        std::string call = damaged.call;
        call.replace(call.find("%s"), 2, damaged.file);
        const Asked asked = ask(call);
        EXPECT_EQ(asked.loaded, damaged.loaded);
        EXPECT_EQ(occurrences(asked.logged, "\n"), 1u) << "one line: " << asked.logged;
        EXPECT_EQ(asked.logged.rfind("tesmo: " + damaged.line, 0), 0u) << asked.logged;
        EXPECT_EQ(asked.errors, "");
    }
};

TEST_F(DecoderMessagesBindingsTest, EachLibraryNamesADamagedFileOnceInTheClientsLogUntilItChanges)
{
    const std::string image = "return cc.Image:new():initWithImageFile('%s')";
    const std::string picture = png(64, 1);
    const auto decodesDespite = [this](const std::string& file, const std::string& warnings) {
        return "Image: \"" + full(file) + "\" decodes despite damage (" + warnings +
               "); it is not named again";
    };
    const auto refused = [this](const std::string& file, const std::string& reason)
    { return "Image: \"" + full(file) + "\" " + reason; };
    const Damaged files[] = {
        {"jpeg cut short", "cut.jpg", image, cutShort(jpeg(64, 2), 60), cutShort(jpeg(64, 3), 70),
         "true true true ", decodesDespite("cut.jpg", "libjpeg: Premature end of JPEG file")},
        {"png with a damaged text chunk", "text.png", image,
         pngWithDamagedText(picture, std::string("Comment\0one", 11)),
         pngWithDamagedText(picture, std::string("Comment\0two", 11)), "true true true ",
         decodesDespite("text.png", "libpng: tEXt: CRC error")},
        {"tiff with an unknown tag", "tag.tif", image, tiffWithUnknownTag(65000), tiffWithUnknownTag(65001),
         "true true true ",
         "Image: \"" + full("tag.tif") + "\" decodes despite damage (libtiff: Unknown field with tag 6500"},
        {"ccz cut short", "cut.ccz", image, cutShort(ccz(picture), 50), cutShort(ccz(picture), 60),
         "false false false ", refused("cut.ccz", "is damaged or unpacks past the ")},
        {"gzip cut short", "cut.gz", image, cutShort(gzip(picture), 50), cutShort(gzip(picture), 60),
         "false false false ", refused("cut.gz", "is damaged or unpacks past the ")},
        {"jpeg that is no picture", "broken.jpg", image, "\xff\xd8\xff\xe0 broken", "\xff\xd8\xff\xe1 other",
         "false false false ", refused("broken.jpg", "libjpeg: ")},
        {"sprite of a jpeg that is no picture", "sprite.jpg", "return cc.Sprite:create('%s') ~= nil",
         "\xff\xd8\xff\xe0 broken", "\xff\xd8\xff\xe1 other", "false false false ",
         "TextureCache: \"" + full("sprite.jpg") + "\" cannot be decoded: libjpeg: "},
        // libsndfile keeps its words for sf_strerror: nothing of a damaged sound reaches standard error.
        {"sound effect that is no sound", "broken.wav",
         "return cc.SimpleAudioEngine:getInstance():playEffect('%s') ~= 267312043", "RIFF\x13\x37 damaged",
         "RIFF other bytes, as damaged", "false false false ",
         "SimpleAudioEngine (effect): \"" + full("broken.wav") + "\" cannot be decoded as an effect"},
        {"vertex shader that does not compile", "broken.vsh",
         "return cc.GLProgram:createWithFilenames('%s', 'plain.fsh') ~= nil",
         "void main() { gl_Position = undeclared; }\n", "void main() { gl_Position = alsoUndeclared; }\n",
         "false false false ",
         "GLProgram: the file \"broken.vsh\" is refused: the vertex shader does not compile: "},
    };
    for (const Damaged& damaged : files)
    {
        SCOPED_TRACE(damaged.name);
        writeFile(damaged.file, damaged.damaged);
        expectNamedOnce(damaged, "damaged");
        writeFile(damaged.file, damaged.damagedAgain);
        expectNamedOnce(damaged, "written again, still damaged");
    }
}

// A shader text a game gives names no file: its compiler's lines come once per text.
TEST_F(DecoderMessagesBindingsTest, AShaderTextThatDoesNotCompileIsNamedOncePerText)
{
    const std::string call = "return cc.GLProgram:createWithByteArrays(text, "
                             "'void main() { gl_FragColor = vec4(1.0); }') ~= nil";
    for (const char* text :
         {"void main() { gl_Position = undeclared; }", "void main() { gl_Position = other; }"})
    {
        // A comment makes the text new to this process, however often the test runs.
        static int runs = 0;
        run(std::string("text = '") + text + " // " + std::to_string(++runs) + "'");
        const Asked asked = ask(call);
        EXPECT_EQ(asked.loaded, "false false false ");
        EXPECT_EQ(asked.logged.rfind("tesmo: GLProgram: the vertex shader does not compile:\ntesmo: ", 0), 0u)
            << asked.logged;
        EXPECT_EQ(occurrences(asked.logged, "does not compile"), 1u) << asked.logged;
        EXPECT_EQ(asked.errors, "");
    }
}

} // namespace
} // namespace tesmo::test::decoder_messages
