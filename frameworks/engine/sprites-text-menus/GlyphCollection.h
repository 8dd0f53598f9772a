#pragma once

namespace tesmo
{

// Which glyphs a TrueType font atlas prepares before any text asks for them; the numbers
// are exchanged with scripts.
enum class GlyphCollection
{
    DYNAMIC = 0, // none: glyphs are rendered as text needs them
    NEHE = 1,
    ASCII = 2,
    CUSTOM = 3, // the configuration's own glyph text
};

} // namespace tesmo
