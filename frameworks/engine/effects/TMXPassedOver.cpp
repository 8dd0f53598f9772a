/*
 * Gathers what a map asks for that is not drawn, then logs it in one go. Start tags come in
 * through noteElement, which hands layers, groups and objects to helpers that judge their
 * attributes; cells come in through noteCells, and note and addLine take what the reader found
 * itself. Each finding sets a bit in one shared word, so a feature met a thousand times is named
 * once. log writes the gathered lines and the features' names, then clears both for the next map.
 */
#include "effects/TMXPassedOver.h"

#include "core/Log.h"
#include "core/NumericConversions.h"
#include "effects/TMXTilesetInfo.h"

#include <algorithm>

namespace tesmo
{

namespace
{

using Feature = TMXPassedOver::Feature;
using enum TMXPassedOver::Feature;

// Ties a feature's bit to the words the log uses for it. A feature without an entry in the table
// would still set its bit, but log would have no words for it.
struct FeatureName
{
    Feature feature;
    const char* name;
};

// In the order the line names them.
constexpr FeatureName kFeatureNames[] = {
    {kBackgroundColour, "its background colour"},
    {kImageLayers, "image layers"},
    {kParallax, "parallax factors"},
    {kTints, "tint colours"},
    {kLayerOffsets, "layer offsets in pixels"},
    {kGroupLooks, "groups' visibility and opacity"},
    {kTileOffsets, "tilesets' tile offsets"},
    {kTileShapes, "tiles' collision shapes"},
    {kTurnedTiles, "tiles turned by 120 degrees"},
    {kAnimations, "tile animations"},
    {kTemplates, "object templates"},
    {kEllipses, "ellipse objects"},
    {kPoints, "point objects"},
    {kTexts, "text objects"},
    {kRotatedObjects, "objects' rotations"},
    {kClassMembers, "the members of class properties"},
};

// The attribute's text, "" when it is missing.
std::string attributeOf(const ValueMap& attributes, const char* name)
{
    const auto found = attributes.find(name);
    return found != attributes.end() ? found->second.asString() : std::string();
}

// An attribute the editor writes only when it differs from its default: given and not that value.
bool differs(const ValueMap& attributes, const char* name, double byDefault)
{
    // Numbers are compared, not texts, so an offset written "0" or "0.0" is the default alike. A
    // missing or empty attribute counts as the default and never reaches the parser.
    const std::string text = attributeOf(attributes, name);
    return !text.empty() && parseDouble(text.c_str()) != byDefault;
}

bool given(const ValueMap& attributes, const char* name)
{
    return !attributeOf(attributes, name).empty();
}

} // namespace

void TMXPassedOver::noteElement(const std::string& element, const ValueMap& attributes)
{
    // Every start tag comes here, tiles and properties by the thousand among them: the name's
    // length sorts out most of them before any comparison.
    switch (element.size())
    {
    // An element is matched only under the case of its name's exact length: "imagelayer" and
    // "tileoffset" share 10, while "objectgroup" has 11.
    case 3:
        if (element == "map" && given(attributes, "backgroundcolor"))
            _features |= kBackgroundColour;
        break;
    case 4:
        if (element == "text")
            _features |= kTexts;
        break;
    case 5:
        if (element == "layer")
            noteLayerLooks(attributes);
        else if (element == "group")
            noteGroupLooks(attributes);
        else if (element == "point")
            _features |= kPoints;
        break;
    case 6:
        if (element == "object")
            noteObject(attributes);
        break;
    case 7:
        if (element == "ellipse")
            _features |= kEllipses;
        break;
    case 9:
        if (element == "animation")
            _features |= kAnimations;
        break;
    case 10:
        if (element == "imagelayer")
        {
            // One image layer can set four bits: its own, and those of its parallax, tint and
            // offset.
            _features |= kImageLayers;
            noteLayerLooks(attributes);
        }
        else if (element == "tileoffset" && (differs(attributes, "x", 0.0) || differs(attributes, "y", 0.0)))
            _features |= kTileOffsets;
        break;
    case 11:
        if (element == "objectgroup")
            noteLayerLooks(attributes);
        break;
    default:
        break;
    }
}

void TMXPassedOver::noteLayerLooks(const ValueMap& attributes)
{
    // A factor of 1 moves the layer with the view, so only another value counts; for offsets the
    // neutral value is 0.
    if (differs(attributes, "parallaxx", 1.0) || differs(attributes, "parallaxy", 1.0))
        _features |= kParallax;
    if (given(attributes, "tintcolor"))
        _features |= kTints;
    if (differs(attributes, "offsetx", 0.0) || differs(attributes, "offsety", 0.0))
        _features |= kLayerOffsets;
}

void TMXPassedOver::noteGroupLooks(const ValueMap& attributes)
{
    noteLayerLooks(attributes);
    // A missing attribute gives "", which matches neither spelling of hidden, so the group counts
    // as visible.
    const std::string visible = attributeOf(attributes, "visible");
    if (visible == "0" || visible == "false" || differs(attributes, "opacity", 1.0))
        _features |= kGroupLooks;
}

void TMXPassedOver::noteObject(const ValueMap& attributes)
{
    if (given(attributes, "template"))
        _features |= kTemplates;
    if (differs(attributes, "rotation", 0.0))
        _features |= kRotatedObjects;
}

void TMXPassedOver::note(Feature feature)
{
    _features |= feature;
}

void TMXPassedOver::noteCells(const uint32_t* cells, size_t count)
{
    // Once one turned tile is known, later calls skip their cells altogether.
    if (cells == nullptr || (_features & kTurnedTiles) != 0)
        return;
    // The search stops at the first cell with the flag: 0x10000005, tile 5 turned, is enough.
    if (std::any_of(cells, cells + count, [](uint32_t gid) { return (gid & kTMXTileRotatedHexagonal120Flag) != 0; }))
        _features |= kTurnedTiles;
}

void TMXPassedOver::addLine(std::string line)
{
    _lines.push_back(std::move(line));
}

void TMXPassedOver::log(const std::string& mapName)
{
    // The namespace is spelled out because a plain log would find this method instead. The line
    // goes in as an argument, so a percent sign in it is not taken for a format.
    for (const std::string& line : _lines)
        tesmo::log("%s", line.c_str());
    if (_features != 0)
    {
        std::string names;
        // Names follow the table's order, not the order of finding: bits kPoints and kTints give
        // "tint colours, point objects".
        for (const FeatureName& named : kFeatureNames)
        {
            if ((_features & named.feature) != 0)
                names += (names.empty() ? "" : ", ") + std::string(named.name);
        }
        tesmo::log("TMXMapInfo: the map %s has what is not read, which is passed over: %s", mapName.c_str(),
                   names.c_str());
    }
    // Without this, a second call would repeat the same lines, and the next map would inherit this
    // one's features.
    clear();
}

void TMXPassedOver::clear()
{
    _features = 0;
    _lines.clear();
}

} // namespace tesmo
