#pragma once

#include "sprites-text-menus/GlyphCollection.h"

#include <string>
#include <utility>

namespace tesmo
{

// How a label renders a TrueType font. It owns its texts, so a configuration read from a
// script stays valid after the script's strings are collected.
struct _ttfConfig
{
    std::string fontFilePath;
    int fontSize = 12;
    GlyphCollection glyphs = GlyphCollection::DYNAMIC;
    // The glyphs to prepare for the dynamic and custom collections; empty for none.
    std::string customGlyphs;
    bool distanceFieldEnabled = false;
    int outlineSize = 0;

    _ttfConfig() = default;
    _ttfConfig(std::string filePath, int size = 12,
               GlyphCollection glyphCollection = GlyphCollection::DYNAMIC,
               std::string customGlyphCollection = {}, bool useDistanceField = false, int outline = 0)
        : fontFilePath(std::move(filePath)), fontSize(size), glyphs(glyphCollection),
          customGlyphs(std::move(customGlyphCollection)), distanceFieldEnabled(useDistanceField),
          outlineSize(outline)
    {
    }

    bool operator==(const _ttfConfig& other) const = default;
};

using TTFConfig = _ttfConfig;

} // namespace tesmo
