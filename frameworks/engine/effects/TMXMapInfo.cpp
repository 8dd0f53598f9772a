/*
 * Reads a TMX map, from a file or from text, in one pass of a SAX parser that calls back
 * startElement, endElement and textHandler on the map info itself. Start tags append to the lists
 * of layers, tilesets and object groups, and later tags fill the last entry of each;
 * _parentElement says who receives the properties that follow. The text of a data element is
 * gathered in _currentString and decoded at its end tag. A tileset file is parsed by a nested
 * parser into the same object, in the middle of the map's own pass. What is met but not read is
 * collected in _passedOver and logged once the map has parsed.
 */
#include "effects/TMXMapInfo.h"

#include "core/Base64.h"
#include "core/Director.h"
#include "core/Log.h"
#include "core/NumericConversions.h"
#include "core/StringUtils.h"
#include "core/Utils.h"
#include "core/ZipUtils.h"
#include "platform/FailedFiles.h"
#include "platform/FileUtils.h"
#include "platform/MissingFileLog.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <unordered_map>

namespace tesmo
{

namespace
{

const FileReader kMapReader("TMXMapInfo");

// Whether the map is named for what is not drawn as it asks, the first time as the map is now: a
// game loading one map again and again hears of it once.
bool firstUndrawnNaming(const std::string& map)
{
    // The set of names is shared by all map infos of the process, so each look at it is made under
    // the lock.
    static std::mutex mutex;
    static FailedFiles named;
    std::lock_guard<std::mutex> lock(mutex);
    return named.remember(map);
}

// Whether a map text read from the folder differs from the last one named for the folder, which it
// then becomes: a text has no file to change, so the last one of each folder is kept (by its hash,
// so that a game handing many large texts keeps no copies), and another text is named again.
bool differsFromLastText(std::unordered_map<std::string, size_t>& last, const std::string& folder, size_t hash)
{
    // try_emplace leaves an existing entry alone, so the old hash can still be compared. Texts
    // with the hashes A, A, B, A for one folder answer true, false, true, true: a return to an
    // earlier text counts as a change. The callers hold their lock around this.
    const auto [entry, added] = last.try_emplace(folder, hash);
    if (!added && entry->second == hash)
        return false;
    entry->second = hash;
    return true;
}

// Whether the map text, read from that folder, is named for failing.
bool firstUnreadableText(const std::string& folder, const std::string& text)
{
    static std::mutex mutex;
    static std::unordered_map<std::string, size_t> lastFailed;
    // Hashed before the lock is taken, so that a long text does not keep other threads waiting.
    const size_t hash = std::hash<std::string>{}(text);
    std::lock_guard<std::mutex> lock(mutex);
    return differsFromLastText(lastFailed, folder, hash);
}

// Whether the map text, read from that folder, is named for what is not drawn as it asks.
bool firstUndrawnText(const std::string& folder, size_t hash)
{
    static std::mutex mutex;
    static std::unordered_map<std::string, size_t> lastNamed;
    std::lock_guard<std::mutex> lock(mutex);
    return differsFromLastText(lastNamed, folder, hash);
}

std::string textOf(const ValueMap& attributes, const char* name)
{
    // A missing attribute reads as an empty one; where the two must differ, has() is asked first,
    // as startLayer does for "visible".
    const auto found = attributes.find(name);
    return found != attributes.end() ? found->second.asString() : std::string();
}

bool has(const ValueMap& attributes, const char* name)
{
    return attributes.find(name) != attributes.end();
}

// Numbers from the file: non-finite values read 0 and integers saturate.
float floatOf(const ValueMap& attributes, const char* name)
{
    // Clamped as a double, since converting a value beyond the float range would be undefined:
    // 1e300 reads as FLT_MAX.
    const double value = parseDouble(textOf(attributes, name).c_str());
    if (!std::isfinite(value))
        return 0.0f;
    return static_cast<float>(std::clamp(value, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}

int intOf(const ValueMap& attributes, const char* name)
{
    return parseInt(textOf(attributes, name).c_str());
}

// GIDs carry their flags in the top bit, so they read as unsigned 32-bit numbers.
uint32_t gidOfText(const char* text)
{
    // The negated comparison also sends NaN to 0. A GID of 2147483649, the top bit with tile 1, is
    // kept exactly, as a double holds each 32-bit integer; anything from 4294967295 up, infinity
    // included, gives 0xFFFFFFFF.
    const double value = parseDouble(text);
    if (!(value > 0.0))
        return 0;
    return value >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(value);
}

uint32_t gidOf(const ValueMap& attributes, const char* name)
{
    return gidOfText(textOf(attributes, name).c_str());
}

bool boolOf(const ValueMap& attributes, const char* name)
{
    const std::string text = textOf(attributes, name);
    // Whatever is not empty, "0" or "false" counts as true, and the comparison minds case: "False"
    // is true.
    return !text.empty() && text != "0" && text != "false";
}

int saturatingAdd(int a, int b)
{
    // Summed in 64 bits, where two ints cannot overflow: INT32_MAX plus 1 stays INT32_MAX.
    const int64_t sum = static_cast<int64_t>(a) + b;
    return static_cast<int>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

std::string directoryOf(const std::string& path)
{
    // Keeps the slash: "maps/a.tmx" gives "maps/". Without a slash rfind gives npos, which wraps
    // to 0 when 1 is added, so the result is empty.
    return path.substr(0, path.rfind('/') + 1);
}

// The cells of the last layer as the data gave them: shorter data leaves the rest empty, longer
// data is cut.
void copyCells(TMXLayerInfo* layer, int cells, const unsigned char* bytes, size_t length)
{
    if (layer->_tiles == nullptr || cells <= 0)
        return;
    // The bytes are copied as they stand, so a GID takes the byte order of the machine. Cells that
    // the data does not reach keep the zeros written by startLayer and startData.
    const size_t room = static_cast<size_t>(cells) * sizeof(uint32_t);
    std::memcpy(layer->_tiles, bytes, std::min(room, length));
}

// The cells of the last layer from data stored as CSV: the GIDs of the XML form, as text between
// commas, each read as a tile element's "gid" is. Shorter data leaves the rest empty, longer data is
// cut, and white space around the numbers and a trailing comma count for nothing.
void copyCsvCells(TMXLayerInfo* layer, int cells, const std::string& text)
{
    if (layer->_tiles == nullptr || cells <= 0)
        return;
    int cell = 0;
    size_t start = 0;
    std::string number;
    while (start < text.size() && cell < cells)
    {
        // Without a further comma the number runs to the end of the text, and start then passes
        // the end and stops the loop.
        const size_t comma = std::min(text.find(',', start), text.size());
        const size_t first = text.find_first_not_of(" \t\r\n", start);
        // False for an empty or blank field, which takes no cell: "1,,2" fills cells 0 and 1 with
        // 1 and 2. When it holds, comma is at least 1, so comma - 1 below does not wrap.
        if (first < comma)
        {
            const size_t last = text.find_last_not_of(" \t\r\n", comma - 1);
            number.assign(text, first, last - first + 1);
            layer->_tiles[cell++] = gidOfText(number.c_str());
        }
        start = comma + 1;
    }
}

int cellsOf(const TMXLayerInfo* layer)
{
    int width = 0;
    int height = 0;
    // The result of cellGrid needs no check: a layer above the limit gives 0 by 0, hence 0 cells.
    // Otherwise the product is at most kMaxCells and fits an int.
    TMXLayerInfo::cellGrid(layer->_layerSize, &width, &height);
    return width * height;
}

} // namespace

TMXMapInfo* TMXMapInfo::create(const std::string& tmxFile)
{
    // The new object starts with one reference, which is dropped on failure and handed to the
    // autorelease pool on success; a caller that keeps the map must retain it.
    auto* info = new TMXMapInfo();
    if (!info->initWithTMXFile(tmxFile))
    {
        info->release();
        return nullptr;
    }
    info->autorelease();
    return info;
}

TMXMapInfo::Extent TMXMapInfo::extentOfFile(const std::string& tmxFile)
{
    auto* info = new TMXMapInfo();
    // Set before parsing, as startElement and startLayer look at it: the pass then handles map and
    // layer tags alone, allocates no cells and opens no tileset files.
    info->_extentOnly = true;
    info->internalInit(tmxFile, "");
    Extent extent;
    extent.readable = info->parseXMLFile(info->_TMXFileName);
    // startLayer also lists the layers past the limit, so their number is cut here. _cellsTaken
    // needs no cut, since withinMapBounds adds no layer that it refuses.
    extent.layers = std::min(info->_layers.size(), kMaxLayers);
    extent.cells = static_cast<size_t>(info->_cellsTaken);
    info->release();
    return extent;
}

TMXMapInfo* TMXMapInfo::createWithXML(const std::string& tmxString, const std::string& resourcePath)
{
    auto* info = new TMXMapInfo();
    if (!info->initWithXML(tmxString, resourcePath))
    {
        info->release();
        return nullptr;
    }
    info->autorelease();
    return info;
}

TMXMapInfo::TMXMapInfo() = default;

// Sets the parse state to its start and must run before the parse, whose callbacks read it. An
// empty argument leaves its member as it was; layers and tilesets already held are not cleared.
void TMXMapInfo::internalInit(const std::string& tmxFileName, const std::string& resourcePath)
{
    if (!tmxFileName.empty())
        _TMXFileName = FileUtils::getInstance()->fullPathForFilename(tmxFileName);
    if (!resourcePath.empty())
        _resources = resourcePath;
    _objectGroups.reserve(4);
    _currentString.clear();
    _storingCharacters = false;
    _layerAttribs = kLayerAttribNone;
    _parentElement = kNone;
    _currentFirstGID = -1;
    _passedOver.clear();
    _propertyDepth = 0;
    _textProperty = TextProperty();
}

bool TMXMapInfo::initWithTMXFile(const std::string& tmxFile)
{
    internalInit(tmxFile, "");
    if (!parseXMLFile(_TMXFileName))
        return false;
    // Runs after a successful parse alone, so a map that fails is named for the failure and not
    // also for what it passed over.
    nameWhatIsNotRead();
    return true;
}

bool TMXMapInfo::initWithXML(const std::string& tmxString, const std::string& resourcePath)
{
    internalInit("", resourcePath);
    return parseXMLString(tmxString);
}

bool TMXMapInfo::parseXMLString(const std::string& xmlString)
{
    SAXParser parser;
    if (!parser.init("UTF-8"))
        return false;
    parser.setDelegator(this);
    // Needed before nameWhatIsNotRead: a map read from text has no file name, and firstNamingOfMap
    // tells it by this hash and its folder.
    _textHash = std::hash<std::string>{}(xmlString);
    if (parser.parse(xmlString.data(), xmlString.size()))
    {
        nameWhatIsNotRead();
        return true;
    }
    // The same text failing again for the same folder stays silent, but the result is false each
    // time.
    if (firstUnreadableText(_resources, xmlString))
        log("TMXMapInfo: the map %s cannot be read (%s); none is made", mapName().c_str(),
            parser.error().c_str());
    return false;
}

// Serves both the map and, through startExternalTileset, its tileset files. It is entered a second
// time while the outer parse is still running, which is why each call has a parser of its own;
// both report to this object.
bool TMXMapInfo::parseXMLFile(const std::string& xmlFilename)
{
    SAXParser parser;
    if (!parser.init("UTF-8"))
        return false;
    parser.setDelegator(this);
    // A file read while inside the map is one of its tilesets.
    const bool tileset = _externalTilesetDepth > 0;
    const FileReader::Words askedBy = tileset ? kMapReader.about("a tileset of " + mapName()) : kMapReader;
    if (MissingFileLog::refusedAsItIs(xmlFilename, askedBy))
        return false;
    if (parser.parse(FileUtils::getInstance()->fullPathForFilename(xmlFilename)))
        return true;
    // A missing file is reported as missing; the parser's error is given only when that was not
    // the reason.
    if (!MissingFileLog::reportIfMissing(xmlFilename, askedBy.text()))
        MissingFileLog::reportRefused(xmlFilename, askedBy,
                                      std::string(tileset ? "it is no tileset" : "it is no map") +
                                          " that can be read (" + parser.error() + ")");
    return false;
}

std::string TMXMapInfo::mapName() const
{
    // The name for log lines: the quoted file where there is one, else the folder the text was
    // read for. With neither it is a pair of quotes.
    if (!_TMXFileName.empty() || _resources.empty())
        return "\"" + _TMXFileName + "\"";
    return "(text in \"" + _resources + "\")";
}

bool TMXMapInfo::firstNamingOfMap() const
{
    // A file is remembered by name; a text, having none, by the last hash named for its folder.
    return _TMXFileName.empty() ? firstUndrawnText(_resources, _textHash) : firstUndrawnNaming(_TMXFileName);
}

void TMXMapInfo::nameWhatIsNotRead()
{
    // Reading only the extent, the map is read again in full.
    if (_extentOnly || _passedOver.empty())
        return;
    if (firstNamingOfMap())
        _passedOver.log(mapName());
    // Cleared even when nothing was logged, so that a later parse with this object does not name
    // these again.
    _passedOver.clear();
}

std::string TMXMapInfo::pathBesideMap(const std::string& name) const
{
    // Beside "maps/a.tmx" the name "t.png" gives "maps/t.png". A map read from text, or whose name
    // has no folder, takes the resource path instead, and without one the name stays as it is.
    if (_TMXFileName.find('/') != std::string::npos)
        return directoryOf(_TMXFileName) + name;
    return _resources.empty() ? name : _resources + "/" + name;
}

std::string TMXMapInfo::resolveReferencedName(const std::string& name) const
{
    // The check is made on the full path, which is where the name really leads, but the path
    // beside the map is what is returned. An empty result means refused: a tileset file is then
    // not opened, and a tileset's image is left without a name.
    std::string path = pathBesideMap(name);
    // Maps come with hot updates: their names may only reach the resource and writable folders.
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    if (!utils::vetReferencedFile("TMXMapInfo", _TMXFileName, name, fullPath))
        return std::string();
    return path;
}

// ---- Start tags ----

void TMXMapInfo::startElement(void* /*ctx*/, const char* name, const char** atts)
{
    // The parser hands over names and values in turn, ended by null. Of two attributes with the
    // same name the first is kept, as emplace does not overwrite.
    ValueMap attributes;
    for (const char** at = atts; at != nullptr && at[0] != nullptr && at[1] != nullptr; at += 2)
        attributes.emplace(at[0], Value(at[1]));

    const std::string element = name;
    // Runs before the element's own handler. A property's own tag thus comes before startProperty
    // opens it and does not count as an element inside it, while a tag met before its end tag
    // does.
    if (!_extentOnly)
    {
        _passedOver.noteElement(element, attributes);
        // A property holding elements is class-typed, and its text is none of its value.
        _textProperty.hasElements = _textProperty.open;
    }
    // Map and layer are answered ahead of the _extentOnly branch, because extentOfFile needs the
    // layers and their cells counted. The elements below it, which decode data, open files or keep
    // properties, are skipped in such a read.
    if (element == "map")
        startMap(attributes);
    else if (element == "layer")
    {
        // Layers are the map's own: one in a tileset file would escape what extentOfFile tells.
        if (_externalTilesetDepth == 0)
            startLayer(attributes);
    }
    else if (_extentOnly)
        return;
    else if (element == "tileset")
        startTileset(attributes);
    else if (element == "tile")
        startTile(attributes);
    else if (element == "objectgroup")
        startObjectGroup(attributes);
    else if (element == "image")
        startImage(attributes);
    else if (element == "data")
        startData(attributes);
    else if (element == "object")
        startObject(attributes);
    else if (element == "property")
        startProperty(attributes);
    else if (element == "chunk")
        startChunk();
    else if (element == "imagelayer" || element == "group")
    {
        // Their properties are their own, never the map's or the layer's before them.
        _parentElement = kNone;
        // While this is set, startImage leaves the last tileset's image alone. The end tag of the
        // image layer clears it, and so does the start of a group.
        _insideImageLayer = element == "imagelayer";
    }
    else if (element == "polygon")
        startPoints(attributes, "points");
    else if (element == "polyline")
        startPoints(attributes, "polylinePoints");
}

void TMXMapInfo::startMap(const ValueMap& attributes)
{
    // A map without the attribute keeps the orientation the object already has; one with an
    // unknown value is set to orthogonal and the value is noted for the log.
    const std::string orientation = textOf(attributes, "orientation");
    if (orientation == "orthogonal")
        _orientation = TMXOrientationOrtho;
    else if (orientation == "isometric")
        _orientation = TMXOrientationIso;
    else if (orientation == "hexagonal")
    {
        _orientation = TMXOrientationHex;
        nameUndrawnStagger(attributes);
    }
    else if (!orientation.empty())
    {
        _orientation = TMXOrientationOrtho;
        if (!_extentOnly)
            _passedOver.addLine(StringUtils::format(
                "TMXMapInfo: the map %s has the orientation \"%s\", which is not drawn; it is drawn as orthogonal",
                mapName().c_str(), orientation.c_str()));
    }
    // Object groups and objects further on depend on these sizes: the first for offsets given in
    // tiles, the second to turn y around.
    _mapSize = Size(floatOf(attributes, "width"), floatOf(attributes, "height"));
    _tileSize = Size(floatOf(attributes, "tilewidth"), floatOf(attributes, "tileheight"));
    _parentElement = kMap;
}

// Hexagonal maps are drawn staggered along x, their odd columns half a tile lower.
void TMXMapInfo::nameUndrawnStagger(const ValueMap& attributes)
{
    const std::string axis = textOf(attributes, "staggeraxis");
    const std::string index = textOf(attributes, "staggerindex");
    const bool axisDrawn = axis.empty() || axis == "x";
    const bool indexDrawn = index.empty() || index == "odd";
    // Reading only the extent, the map is read again in full.
    if ((axisDrawn && indexDrawn) || _extentOnly)
        return;
    // With the axis "y" and the index "even" this reads: the stagger axis "y" and the stagger
    // index "even", followed by "are". With just one of them undrawn the verb is "is".
    std::string undrawn = axisDrawn ? std::string() : "the stagger axis \"" + axis + "\"";
    if (!indexDrawn)
        undrawn += (axisDrawn ? "" : " and ") + std::string("the stagger index \"") + index + "\"";
    _passedOver.addLine(
        StringUtils::format("TMXMapInfo: the map %s has %s, which %s not drawn; its odd columns are drawn half a "
                            "tile lower",
                            mapName().c_str(), undrawn.c_str(), axisDrawn || indexDrawn ? "is" : "are"));
}

void TMXMapInfo::startTileset(const ValueMap& attributes)
{
    const std::string source = textOf(attributes, "source");
    if (!source.empty())
    {
        startExternalTileset(attributes, source);
        return;
    }
    auto* tileset = new TMXTilesetInfo();
    tileset->_name = textOf(attributes, "name");
    // A tileset written in the map has its first GID in its own tag. One read from a file takes
    // the GID that startExternalTileset kept from the map's tag, since the same file may serve
    // maps that number it differently. Negative values become 0 before the conversion to unsigned.
    if (_recordFirstGID)
    {
        tileset->_firstGid = static_cast<uint32_t>(std::max(0, intOf(attributes, "firstgid")));
    }
    else
    {
        tileset->_firstGid = static_cast<uint32_t>(std::max(0, _currentFirstGID));
        _currentFirstGID = 0;
    }
    tileset->_spacing = intOf(attributes, "spacing");
    tileset->_margin = intOf(attributes, "margin");
    tileset->_tileSize = Size(floatOf(attributes, "tilewidth"), floatOf(attributes, "tileheight"));
    // The list holds its own reference, so the one from new is given up; the tileset stays
    // reachable as the last entry, which the image and tile tags that follow fill in.
    _tilesets.pushBack(tileset);
    tileset->release();
}

void TMXMapInfo::startExternalTileset(const ValueMap& attributes, const std::string& source)
{
    // Only the map itself may name tileset files: a file naming itself would never end.
    if (_externalTilesetDepth > 0)
    {
        log("TMXMapInfo: the tileset file names another tileset file \"%s\"; it is ignored", source.c_str());
        return;
    }
    const std::string file = resolveReferencedName(source);
    if (file.empty())
        return;
    // Counted by full path, so two spellings that lead to the same file are one. The second
    // mention is logged and further ones are dropped silently.
    int& mentions = _externalTilesetMentions[FileUtils::getInstance()->fullPathForFilename(file)];
    if (++mentions > 1)
    {
        if (mentions == 2)
            log("TMXMapInfo: the map names the tileset file \"%s\" more than once; only its first mention is read",
                source.c_str());
        return;
    }
    // These four must be set before parseXMLFile: the nested tags read the GID, the flag and the
    // file name, and the depth turns away layers and further tileset files. The next tileset end
    // tag sets _recordFirstGID back, be it the file's or, where the file could not be read, the
    // map's own.
    _currentFirstGID = std::max(0, intOf(attributes, "firstgid"));
    _recordFirstGID = false;
    ++_externalTilesetDepth;
    _externalTilesetFile = file;
    // The result is not used: a tileset file that cannot be read is reported by parseXMLFile, and
    // the map goes on without failing.
    parseXMLFile(file);
    _externalTilesetFile.clear();
    --_externalTilesetDepth;
}

// The same tag has two meanings. Inside a layer it is one cell, filled in file order; otherwise it
// describes a tile of the last tileset, whose properties are then kept under its GID.
void TMXMapInfo::startTile(const ValueMap& attributes)
{
    if (_parentElement == kLayer)
    {
        // Tile elements only fill layers whose data is stored as XML.
        if (!_readingXmlTiles || _layers.empty())
            return;
        TMXLayerInfo* layer = _layers.back();
        // Tiles beyond the layer's cells are dropped, and a layer read empty has no array to write
        // to.
        if (layer->_tiles != nullptr && _xmlTileIndex < cellsOf(layer))
        {
            layer->_tiles[_xmlTileIndex] = gidOf(attributes, "gid");
            ++_xmlTileIndex;
        }
        return;
    }
    if (_tilesets.empty())
        return;
    // Added in 64 bits and then cut to 32: a first GID of 1 and an id of 5 give the key 6. GIDs
    // above INT32_MAX become negative keys, so a lookup must convert in the same way.
    const int64_t gid = static_cast<int64_t>(_tilesets.back()->_firstGid) + intOf(attributes, "id");
    _parentGID = static_cast<int>(static_cast<uint32_t>(gid));
    // Starts with an empty map that addProperty fills, replacing what an earlier tag for the same
    // GID left.
    _tileProperties[_parentGID] = Value(ValueMap());
    _parentElement = kTile;
    _insideTilesetTile = true;
}

void TMXMapInfo::startLayer(const ValueMap& attributes)
{
    auto* layer = new TMXLayerInfo();
    layer->_name = textOf(attributes, "name");
    // The size is kept even where the layer gets no cells, so a null _tiles, and not a zero size,
    // marks a layer read empty.
    layer->_layerSize = Size(TMXLayerInfo::wholeCells(floatOf(attributes, "width")),
                             TMXLayerInfo::wholeCells(floatOf(attributes, "height")));
    int width = 0;
    int height = 0;
    if (!TMXLayerInfo::cellGrid(layer->_layerSize, &width, &height) && !_extentOnly)
        log("TMXMapInfo: the layer \"%s\" is larger than %.0f cells; it is read empty", layer->_name.c_str(),
            TMXLayerInfo::kMaxCells);
    // Every layer within the map's bounds holds its cells from the start; data that fails to
    // decode leaves them empty.
    if (width > 0 && height > 0 && withinMapBounds(layer->_name, static_cast<double>(width) * height) &&
        !_extentOnly)
        layer->replaceTiles(
            static_cast<uint32_t*>(std::calloc(static_cast<size_t>(width) * height, sizeof(uint32_t))));
    layer->_visible = has(attributes, "visible") ? boolOf(attributes, "visible") : true;
    // The fraction is cut, not rounded: 0.5 gives 127.
    if (has(attributes, "opacity"))
        layer->_opacity =
            static_cast<unsigned char>(std::clamp(floatOf(attributes, "opacity"), 0.0f, 1.0f) * 255.0f);
    layer->_offset = Vec2(floatOf(attributes, "x"), floatOf(attributes, "y"));
    // Listed even without cells. The data and property tags that follow go to the last layer, and
    // would otherwise land in the one before.
    _layers.pushBack(layer);
    layer->release();
    _parentElement = kLayer;
}

// Asks for room for a layer's cells and books them in _cellsTaken when granted. It is called in an
// extent read too, since that sum is what extentOfFile returns, but such a read logs nothing.
bool TMXMapInfo::withinMapBounds(const std::string& layerName, double cells)
{
    // The layer asking is not in the list yet, so exactly kMaxLayers layers can pass.
    if (_layers.size() >= kMaxLayers)
    {
        if (!_layerCapLogged && !_extentOnly)
            log("TMXMapInfo: the map %s has more than %zu layers; the later ones are read empty and not drawn",
                mapName().c_str(), kMaxLayers);
        _layerCapLogged = true;
        return false;
    }
    // A refused layer books nothing, so a smaller one after it may still fit: with a limit of 100
    // and 60 taken, a layer of 50 is refused and a later one of 40 is accepted.
    if (_cellsTaken + cells > kMaxMapCells)
    {
        if (!_cellCapLogged && !_extentOnly)
            log("TMXMapInfo: the layer \"%s\" would take the map %s past %.0f cells; it and every later layer "
                "that does are read empty",
                layerName.c_str(), mapName().c_str(), kMaxMapCells);
        _cellCapLogged = true;
        return false;
    }
    _cellsTaken += cells;
    return true;
}

void TMXMapInfo::startObjectGroup(const ValueMap& attributes)
{
    // With the parent set to none, the properties of the shapes are dropped, and _insideTileShapes
    // keeps startObject and startPoints from adding to the map's last group.
    if (_insideTilesetTile)
    {
        // A tile's collision shapes: neither an object group of the map nor the tile's properties.
        _passedOver.note(TMXPassedOver::kTileShapes);
        _insideTileShapes = true;
        _parentElement = kNone;
        return;
    }
    auto* group = new TMXObjectGroup();
    group->setGroupName(textOf(attributes, "name"));
    // The group's offset is given in tiles and kept in pixels: x = 2 with tiles 32 wide gives 64.
    // It relies on the map tag having been read.
    group->setPositionOffset(
        Vec2(floatOf(attributes, "x") * _tileSize.width, floatOf(attributes, "y") * _tileSize.height));
    _objectGroups.pushBack(group);
    group->release();
    _parentElement = kObjectGroup;
}

void TMXMapInfo::startImage(const ValueMap& attributes)
{
    // An image layer's picture is no tileset's.
    if (_tilesets.empty() || _insideImageLayer)
        return;
    // The last tileset is the one being read, whether it is in the map or in a file of its own.
    TMXTilesetInfo* tileset = _tilesets.back();
    if (_insideTilesetTile)
    {
        // Each tile with a picture of its own: none of them is the tileset's image.
        if (_collectionNamed != tileset)
            _passedOver.addLine(StringUtils::format("TMXMapInfo: the tileset \"%s\" of the map %s is a collection "
                                                    "of images, one for each tile, which is not read; its tiles "
                                                    "are not drawn",
                                                    tileset->_name.c_str(), mapName().c_str()));
        // Remembered so that a collection of many pictures adds one line to the log and not one
        // for each tile.
        _collectionNamed = tileset;
        return;
    }
    const std::string transparent = textOf(attributes, "trans");
    if (!transparent.empty())
        _passedOver.addLine(StringUtils::format("TMXMapInfo: the tileset \"%s\" of the map %s makes the colour "
                                                "\"%s\" transparent, which is not read; that colour is drawn as "
                                                "it is",
                                                tileset->_name.c_str(), mapName().c_str(), transparent.c_str()));
    const std::string source = textOf(attributes, "source");
    // Tells a tileset that names no image from one whose image name was refused, which also ends
    // without a usable path.
    tileset->_imageNameEmpty = source.empty();
    // An empty name keeps the folder it names, so that each map's is named.
    if (source.empty())
        tileset->_sourceImage = pathBesideMap(source);
    else
        tileset->_sourceImage =
            _externalTilesetFile.empty() ? resolveReferencedName(source) : externalTilesetImage(source);
}

// Chooses between the folder of the tileset file and that of the map. For the tileset
// "maps/sets/a.tsx" of a map in "maps/", the image "g.png" is looked for as "maps/sets/g.png" and
// then as "maps/g.png"; the first wins when both exist.
std::string TMXMapInfo::externalTilesetImage(const std::string& source) const
{
    FileUtils* files = FileUtils::getInstance();
    const std::string besideTileset = directoryOf(_externalTilesetFile) + source;
    const std::string besideMap = pathBesideMap(source);
    // Maps made when images lay beside the map keep them there; a name found in neither place is
    // named where the editor puts it.
    const std::string& path = !files->isFileExist(files->fullPathForFilename(besideTileset)) &&
                                      files->isFileExist(files->fullPathForFilename(besideMap))
                                  ? besideMap
                                  : besideTileset;
    // Whichever path was chosen is checked, against the tileset file that named it.
    if (!utils::vetReferencedFile("TMXMapInfo", _externalTilesetFile, source, files->fullPathForFilename(path)))
        return std::string();
    return path;
}

void TMXMapInfo::startData(const ValueMap& attributes)
{
    // Each data element says for itself how it is stored.
    _layerAttribs = kLayerAttribNone;
    _readingXmlTiles = false;
    _readingCsvTiles = false;
    _storingCharacters = false;
    _currentString.clear();
    _chunkedData = false;
    if (_layers.empty())
        return;
    // Lets startChunk and endData tell that a layer's data is open; endData clears it.
    _insideData = true;
    TMXLayerInfo* layer = _layers.back();
    const int cells = cellsOf(layer);
    // If a layer has a second data element, nothing of the first one remains below shorter data.
    if (layer->_tiles != nullptr)
        std::memset(layer->_tiles, 0, static_cast<size_t>(cells) * sizeof(uint32_t));
    const std::string encoding = textOf(attributes, "encoding");
    const std::string compression = textOf(attributes, "compression");
    // Data without an encoding is a list of tile tags, which startTile writes one by one. The
    // encoded forms are gathered as text and decoded by endData.
    if (encoding.empty())
    {
        _readingXmlTiles = true;
        _xmlTileIndex = 0;
    }
    else if (encoding == "base64" && (compression.empty() || compression == "gzip" || compression == "zlib"))
    {
        _layerAttribs |= kLayerAttribBase64;
        _storingCharacters = true;
        if (compression == "gzip")
            _layerAttribs |= kLayerAttribGzip;
        else if (compression == "zlib")
            _layerAttribs |= kLayerAttribZlib;
    }
    else if (encoding == "csv")
    {
        // A compression named together with CSV is not looked at.
        _readingCsvTiles = true;
        _storingCharacters = true;
    }
    else
    {
        // Bytes of another compression are no tiles: the layer stays empty rather than read them as such.
        const std::string compressed = compression.empty() ? std::string() : " compressed with \"" + compression + "\"";
        log("TMXMapInfo: the layer \"%s\" of the map %s is stored in the encoding \"%s\"%s, which is not read; it "
            "is read empty",
            layer->_name.c_str(), mapName().c_str(), encoding.c_str(), compressed.c_str());
    }
}

void TMXMapInfo::startChunk()
{
    // Clearing the flags below makes the rest of the data element count for nothing: startTile
    // ignores its tiles, textHandler gathers no text and endData has nothing to decode.
    if (!_insideData || _layers.empty())
        return;
    // Chunks name their own place in a map without bounds; laid down in file order, they would put
    // every tile in a wrong cell.
    _layerAttribs = kLayerAttribNone;
    _readingXmlTiles = false;
    _readingCsvTiles = false;
    _storingCharacters = false;
    _currentString.clear();
    // The first chunk empties the cells, in case tiles came before it, and logs. Later chunks of
    // the same data need neither.
    if (_chunkedData)
        return;
    _chunkedData = true;
    TMXLayerInfo* layer = _layers.back();
    if (layer->_tiles != nullptr)
        std::memset(layer->_tiles, 0, static_cast<size_t>(cellsOf(layer)) * sizeof(uint32_t));
    log("TMXMapInfo: the layer \"%s\" of the map %s is stored in chunks, as an infinite map is, which are not "
        "read; it is read empty",
        layer->_name.c_str(), mapName().c_str());
}

void TMXMapInfo::startObject(const ValueMap& attributes)
{
    if (_objectGroups.empty() || _insideTileShapes)
        return;
    TMXObjectGroup* group = _objectGroups.back();
    ValueMap object;
    // Each key is present in the object, with a null value where the file has none. The width and
    // height are replaced below by scaled numbers; name, type and gid stay as the file gives them.
    for (const char* key : {"name", "type", "width", "height", "gid"})
    {
        const auto found = attributes.find(key);
        object[key] = found != attributes.end() ? found->second : Value();
    }
    // Taken as doubles, so that sums of large coordinates do not overflow an int.
    const double x = intOf(attributes, "x");
    const double y = intOf(attributes, "y");
    const double height = intOf(attributes, "height");
    const double mapHeight = static_cast<double>(_mapSize.height) * _tileSize.height;
    const Vec2& offset = group->getPositionOffset();
    const double scale = Director::getInstance()->getContentScaleFactor();
    object["x"] = Value(narrowToFloat((x + offset.x) / scale));
    // The file measures y down from the top and the object keeps its bottom edge measured up from
    // the map's bottom. With a map 320 high, y = 64, a height of 32 and no offset this is 224, or
    // 112 at a content scale factor of 2.
    object["y"] = Value(narrowToFloat((mapHeight - y - offset.y - height) / scale));
    object["width"] = Value(narrowToFloat(intOf(attributes, "width") / scale));
    object["height"] = Value(narrowToFloat(height / scale));
    group->getObjects().emplace_back(std::move(object));
    // The properties that follow now belong to this object, which addProperty finds as the last of
    // the last group.
    _parentElement = kObject;
}

// Keeps a property at once when its value is an attribute; otherwise opens _textProperty, which
// textHandler fills and endProperty stores. Each start raises _propertyDepth and each end tag
// lowers it, so a new early return must stay behind the increment.
void TMXMapInfo::startProperty(const ValueMap& attributes)
{
    // The members of a class-typed property belong to it, never to its owner.
    if (++_propertyDepth > 1)
    {
        _passedOver.note(TMXPassedOver::kClassMembers);
        return;
    }
    const std::string name = textOf(attributes, "name");
    const auto value = attributes.find("value");
    if (value != attributes.end())
    {
        // The value is kept as text, whatever type the file declares for it.
        addProperty(_parentElement, name, Value(value->second.asString()));
        return;
    }
    // A multi-line string is saved as the element's text.
    _textProperty.open = true;
    // The owner is noted now, since elements inside the property can change _parentElement before
    // its end tag comes.
    _textProperty.owner = _parentElement;
    _textProperty.name = name;
    _textProperty.text.clear();
    _textProperty.hasElements = false;
}

void TMXMapInfo::endProperty()
{
    if (_propertyDepth > 0)
        --_propertyDepth;
    // The end of a member leaves the depth at 1 or more and returns; storing waits for the
    // outermost end tag. A property with a value attribute was never opened, so nothing is stored
    // twice.
    if (_propertyDepth > 0 || !_textProperty.open)
        return;
    _textProperty.open = false;
    // A property that held elements is stored as an empty string, so its name is still found.
    addProperty(_textProperty.owner, _textProperty.name,
                Value(_textProperty.hasElements ? std::string() : std::move(_textProperty.text)));
    _textProperty.text.clear();
}

// Stores a property with the element that owned it. For the map, a layer and an object group the
// first of two equal names stays, as emplace does not overwrite; for objects and tiles the last
// one wins. With no owner the property is dropped.
void TMXMapInfo::addProperty(int owner, const std::string& name, const Value& value)
{
    switch (owner)
    {
    case kMap:
        _properties.emplace(name, value);
        break;
    case kLayer:
        if (!_layers.empty())
            _layers.back()->getProperties().emplace(name, value);
        break;
    case kObjectGroup:
        if (!_objectGroups.empty())
            _objectGroups.back()->getProperties().emplace(name, value);
        break;
    case kObject:
        if (ValueMap* object = lastObject())
            (*object)[name] = value;
        break;
    case kTile:
    {
        // The entry was made by startTile under the same GID; the type is checked before the value
        // is used as a map.
        const auto found = _tileProperties.find(_parentGID);
        if (found != _tileProperties.end() && found->second.getType() == Value::Type::MAP)
            found->second.asValueMap()[name] = value;
        break;
    }
    default:
        break;
    }
}

// The pointer leads into the group's list and holds only until another object is added to it. It
// is null when the last group has no objects, even if earlier groups do.
ValueMap* TMXMapInfo::lastObject()
{
    if (_objectGroups.empty())
        return nullptr;
    ValueVector& objects = _objectGroups.back()->getObjects();
    if (objects.empty() || objects.back().getType() != Value::Type::MAP)
        return nullptr;
    return &objects.back().asValueMap();
}

void TMXMapInfo::startPoints(const ValueMap& attributes, const char* key)
{
    ValueMap* object = lastObject();
    const std::string points = textOf(attributes, "points");
    // An object being found also means that there is a group, so back() below is valid.
    if (object == nullptr || points.empty() || _insideTileShapes)
        return;
    // The group's offset, cut to whole numbers, is added to each coordinate. With the offset (64,
    // 32), "0,0 16,8" gives (64, 32) and (80, 40). Unlike the object's own position, y is not
    // turned around and nothing is divided by the content scale factor.
    const Vec2& offset = _objectGroups.back()->getPositionOffset();
    const int offsetX = truncateToInt(offset.x);
    const int offsetY = truncateToInt(offset.y);
    ValueVector list;
    list.reserve(10);
    size_t start = 0;
    while (true)
    {
        // Points are parted by single spaces, so two spaces in a row give a point without
        // coordinates between them.
        const size_t space = points.find(' ', start);
        const std::string pointText =
            points.substr(start, space == std::string::npos ? std::string::npos : space - start);
        ValueMap point;
        // Without a comma the whole text is x and the point has no y. Of "1,2,3" the last number
        // is ignored.
        const size_t comma = pointText.find(',');
        const std::string first = pointText.substr(0, comma);
        if (!first.empty())
            point["x"] = Value(saturatingAdd(parseInt(first.c_str()), offsetX));
        if (comma != std::string::npos)
        {
            const size_t next = pointText.find(',', comma + 1);
            const std::string second =
                pointText.substr(comma + 1, next == std::string::npos ? std::string::npos : next - comma - 1);
            if (!second.empty())
                point["y"] = Value(saturatingAdd(parseInt(second.c_str()), offsetY));
        }
        list.emplace_back(std::move(point));
        if (space == std::string::npos)
            break;
        start = space + 1;
    }
    (*object)[key] = Value(std::move(list));
}

// ---- End tags and text ----

void TMXMapInfo::endElement(void* /*ctx*/, const char* name)
{
    // The end of a tile's shapes must be tested before the general object group branch, as it
    // clears its own flag and leaves _parentElement alone. The other ends set the parent to none,
    // so that properties met later do not go to an element already closed.
    const std::string element = name;
    if (element == "data")
        endData();
    else if (element == "objectgroup" && _insideTileShapes)
        _insideTileShapes = false;
    else if (element == "map" || element == "layer" || element == "objectgroup" || element == "object")
        _parentElement = kNone;
    else if (element == "tileset")
        _recordFirstGID = true;
    else if (element == "property" && !_extentOnly)
        endProperty();
    else if (element == "tile")
        _insideTilesetTile = false;
    else if (element == "imagelayer")
        _insideImageLayer = false;
}

void TMXMapInfo::endData()
{
    // From here on, tile tags no longer write cells until the next data element asks for them.
    _readingXmlTiles = false;
    _xmlTileIndex = 0;
    if (_readingCsvTiles)
        endCsvData();
    else if ((_layerAttribs & kLayerAttribBase64) != 0)
        endBase64Data();
    // Must follow the decoding, as it looks at the layer's finished cells.
    if (_insideData && !_layers.empty())
        _passedOver.noteCells(_layers.back()->_tiles, static_cast<size_t>(cellsOf(_layers.back())));
    _insideData = false;
}

void TMXMapInfo::endBase64Data()
{
    _storingCharacters = false;
    // The text of one layer never reaches the next, whatever became of it.
    const std::string text = std::move(_currentString);
    // A moved-from string may hold anything, so it is emptied explicitly.
    _currentString.clear();
    if (_layers.empty())
        return;
    TMXLayerInfo* layer = _layers.back();
    const int cells = cellsOf(layer);
    // A layer read empty has nowhere to put its tiles, so its text is not even decoded.
    if (layer->_tiles == nullptr)
        return;
    unsigned char* decoded = nullptr;
    // The decoded buffer belongs to this method from here, and each path below frees it.
    const size_t decodedLength =
        base64Decode(reinterpret_cast<const unsigned char*>(text.data()), text.size(), &decoded);
    if (decoded == nullptr)
        return;
    if ((_layerAttribs & (kLayerAttribGzip | kLayerAttribZlib)) == 0)
    {
        copyCells(layer, cells, decoded, decodedLength);
        std::free(decoded);
        return;
    }
    // Four bytes a cell: 100 cells expect 400 bytes. The number serves both as the size to start
    // with and as the most that may be inflated.
    const auto expected = static_cast<ssize_t>(cells) * static_cast<ssize_t>(sizeof(uint32_t));
    unsigned char* inflated = nullptr;
    ssize_t inflatedLength = 0;
    // A layer never takes more than its own cells, however far the stream would inflate.
    const int status =
        ZipUtils::inflateMemoryWithHint(decoded, static_cast<ssize_t>(decodedLength), &inflated,
                                        &inflatedLength, expected, static_cast<size_t>(expected));
    std::free(decoded);
    // Output may exist even after an error, so it is freed here too; freeing null does nothing.
    // The cells keep the zeros from startData.
    if (status != Z_OK || inflated == nullptr)
    {
        log("TMXMapInfo: the data of layer \"%s\" do not inflate to its %d cells; it is read empty",
            layer->_name.c_str(), cells);
        std::free(inflated);
        return;
    }
    copyCells(layer, cells, inflated, static_cast<size_t>(inflatedLength));
    std::free(inflated);
}

void TMXMapInfo::endCsvData()
{
    // Both flags go down before the text is used, so that white space after the data is not
    // gathered for the next layer.
    _readingCsvTiles = false;
    _storingCharacters = false;
    const std::string text = std::move(_currentString);
    _currentString.clear();
    if (!_layers.empty())
        copyCsvCells(_layers.back(), cellsOf(_layers.back()), text);
}

// A parser may hand over one run of text in several pieces, so each is appended. Text outside
// layer data and open properties, such as the line breaks between tags, is dropped.
void TMXMapInfo::textHandler(void* /*ctx*/, const char* text, size_t length)
{
    if (_storingCharacters)
        _currentString.append(text, length);
    if (_textProperty.open && !_textProperty.hasElements)
        _textProperty.text.append(text, length);
}

} // namespace tesmo
