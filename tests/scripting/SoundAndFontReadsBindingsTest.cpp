/*
 * Runs a table of script calls, each on a file written just before it, and checks both the value
 * the script gets and what the read prints. waveOf() and tinyTrueType() build file contents,
 * effect() and music() build the Lua chunks, and undecodable() builds the log line expected for a
 * refused sound. The loop takes the rows in order: write the file, start capturing stdout,
 * evaluate, then compare. A row without an expected line demands complete silence, while the
 * others only need their line somewhere in the output.
 */
#include "platform/linux/SoundFixtures.h"
#include "scripting/ScriptedFileFolder.h"
#include "support/TinyTrueType.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

// Copies by range, so zero bytes inside the sound data do not end the string.
std::string asText(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// A tenth of a second of an encoding: 800 frames of the given bytes each.
std::string waveOf(uint16_t tag, uint16_t channels, uint16_t bits)
{
    // 800 frames at 8000 per second give the tenth of a second.
    WaveSpec request;
    request.formatTag = tag;
    request.channels = channels;
    request.sampleRate = 8000;
    request.bitsPerSample = bits;
    // Bits are rounded up to whole bytes: 24 bits in mono make 800 * 1 * 3 = 2400 zero bytes, and
    // 1 bit still takes (1 + 7) / 8 = 1 byte per frame.
    return asText(waveBytes(request, Bytes(static_cast<size_t>(800) * channels * ((bits + 7u) / 8u), 0)));
}

struct ScriptRead
{
    // Shown by SCOPED_TRACE, so a failure inside the loop names its row.
    const char* name;
    std::string file;
    std::string bytes;
    // The game's call, the file's name put in for "%s".
    std::string call;
    // What eval() gives back as text, so a Lua boolean is written "true" or "false" here.
    std::string answer;
    // A line the read logs, after "tesmo: "; none when empty.
    std::string line;
};

class SoundAndFontReadsBindingsTest : public ScriptedFileFolder
{
protected:
    std::string effect(const char* file) const
    {
        // Yields a boolean instead of a sound id. The refused rows expect "false", so playEffect()
        // has to return exactly this number for them.
        return std::string("return cc.SimpleAudioEngine:getInstance():playEffect('") + file +
               "') ~= 267312043";
    }
    std::string music(const char* file) const
    {
        // The playing state is kept in a local before stopMusic(), which would otherwise change
        // the answer. Stopping in the same chunk leaves no music running for the next row.
        return std::string("cc.SimpleAudioEngine:getInstance():playMusic('") + file +
               "') local playing = cc.SimpleAudioEngine:getInstance():isMusicPlaying() "
               "cc.SimpleAudioEngine:getInstance():stopMusic() return playing";
    }
    std::string undecodable(const char* askedBy, const char* file, const std::string& failure) const
    {
        // The logged path is the full one, although the script asked by the short name.
        return std::string(askedBy) + ": \"" + full(file) + "\" " + failure +
               "; it is not tried again until it changes";
    }
};

// What a game reads through its scripts: every WAV encoding as an effect, letters past U+FFFF in
// TrueType, and the reasons a sound or a bitmap font is refused.
TEST_F(SoundAndFontReadsBindingsTest, ScriptsReadEachFileOrHearWhyNot)
{
    // The XML and JSON fonts name this page. Because it exists, their form is the only reason left
    // to refuse them.
    writePng("page.png", 16, 16);
    TinyFontRequest tiny;
    // 0x1F31D is the code point that the four bytes F0 9F 8C 9D in the label's row encode in
    // UTF-8.
    tiny.glyphs = {{0x1F31D, 64, 0, 576, 768, 640}};
    const std::string channels = "it has 3 channels (sounds are played in mono or stereo)";
    const std::string xmlFont =
        "<?xml version=\"1.0\"?>\n<font>\n  <pages><page id=\"0\" file=\"page.png\"/></pages>\n</font>\n";
    const std::string jsonFont = "{\"pages\":[\"page.png\"],\"chars\":[{\"id\":65,\"x\":0,\"y\":0}]}";
    const std::string formNotRead = " form, which is not read (save it in the text or binary form)";
    // Each row has a file name of its own. A refused sound is not tried again until its file
    // changes, so the effect and music rows could disturb each other if they shared one.
    const ScriptRead reads[] = {
        {"24-bit effect", "deep.wav", waveOf(1, 1, 24), effect("deep.wav"), "true", ""},
        {"float effect", "float.wav", waveOf(3, 2, 32), effect("float.wav"), "true", ""},
        {"u-law effect", "law.wav", waveOf(7, 1, 8), effect("law.wav"), "true", ""},
        {"three-channel effect", "three.wav", waveOf(1, 3, 16), effect("three.wav"), "false",
         undecodable("SimpleAudioEngine (effect)", "three.wav",
                     "cannot be decoded as an effect: " + channels)},
        {"three-channel music", "three-music.wav", waveOf(1, 3, 16), music("three-music.wav"), "false",
         undecodable("SimpleAudioEngine (music)", "three-music.wav", "cannot be decoded: " + channels)},
        {"effect of an encoding not read", "speech.wav", waveOf(0x0022, 1, 1), effect("speech.wav"), "false",
         undecodable(
             "SimpleAudioEngine (effect)", "speech.wav",
             "cannot be decoded as an effect: its WAV encoding (format tag 0x0022) is not read (those read "
             "are PCM, float, u-law, A-law, IMA and Microsoft ADPCM, GSM 6.10 and G.721)")},
        {"letter past U+FFFF", "tiny.ttf", tinyTrueType(tiny),
         "return cc.Label:createWithTTF('\xF0\x9F\x8C\x9D', 'tiny.ttf', 32):getContentSize().width", "20",
         ""},
        {"bitmap font in XML", "xml.fnt", xmlFont, "return cc.Label:createWithBMFont('xml.fnt', 'A') == nil",
         "true",
         "BMFontConfiguration: the file \"xml.fnt\" is refused: it is a bitmap font in the XML" +
             formNotRead},
        {"bitmap font in JSON", "json.fnt", jsonFont,
         "return cc.Label:createWithBMFont('json.fnt', 'A') == nil", "true",
         "BMFontConfiguration: the file \"json.fnt\" is refused: it is a bitmap font in the JSON" +
             formNotRead},
        {"bitmap font without its page", "pageless.fnt",
         "info face=\"A\" size=8\ncommon lineHeight=8\npage id=0 file=absent.png\n"
         "char id=65 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=8\n",
         "return cc.Label:createWithBMFont('pageless.fnt', 'A') == nil", "true",
         "FontFNT: the file \"pageless.fnt\" is not used: its page image \"" + full("absent.png") +
             "\" cannot be loaded; it is read again when next asked for"},
    };
    for (const ScriptRead& read : reads)
    {
        SCOPED_TRACE(read.name);
        writeFile(read.file, read.bytes);
        ::testing::internal::CaptureStdout();
        // Capturing starts after the file is written, so the output comes from the script call
        // alone.
        const std::string answer = eval(read.call);
        const std::string logged = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(answer, read.answer);
        if (read.line.empty())
        {
            EXPECT_EQ(logged, "");
        }
        else
        {
            // The prefix and the line break pin the whole message: a longer reason with the same
            // beginning would not match.
            EXPECT_NE(logged.find("tesmo: " + read.line + "\n"), std::string::npos) << logged;
        }
    }
}

} // namespace
} // namespace tesmo::test
