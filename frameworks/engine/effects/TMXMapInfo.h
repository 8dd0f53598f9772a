#pragma once

#include "core/Ref.h"
#include "core/SAXParser.h"
#include "core/Value.h"
#include "core/Vector.h"
#include "core/math/Size.h"
#include "effects/TMXLayerInfo.h"
#include "effects/TMXObjectGroup.h"
#include "effects/TMXPassedOver.h"
#include "effects/TMXTilesetInfo.h"

#include <cstdint>
#include <map>
#include <string>

namespace tesmo
{

// Map orientations.
enum
{
    TMXOrientationOrtho = 0,
    TMXOrientationHex = 1,
    TMXOrientationIso = 2,
};

// Reads a TMX map (XML) into layer, tileset and object-group infos. Tileset and image names come
// with downloadable maps: they only ever reach files inside the resource folders or the writable
// folder.
class TMXMapInfo : public Ref, public SAXDelegator
{
public:
    // What the reader is inside of.
    enum ParentElement
    {
        kNone = 0,
        kMap = 1,
        kLayer = 2,
        kObjectGroup = 3,
        kObject = 4,
        kTile = 5,
    };
    // How the data of the current layer is stored.
    enum LayerAttribs
    {
        kLayerAttribNone = 1 << 0,
        kLayerAttribBase64 = 1 << 1,
        kLayerAttribGzip = 1 << 2,
        kLayerAttribZlib = 1 << 3,
    };

    // What one map may cost, as maps arrive with updates: layers past the first kMaxLayers, and
    // layers that would take the map past kMaxMapCells cells in all, are read without cells. Each
    // cell may become a quad of 96 bytes; a 256 × 256 map of 8 layers holds half the bound.
    static constexpr size_t kMaxLayers = 256;
    static constexpr double kMaxMapCells = 1048576.0;

    // What a map file would hold, read from its map and layer elements alone: no cells, tilesets
    // or objects are made. Cells are those the layers within the map's bounds would hold.
    struct Extent
    {
        size_t layers = 0;
        size_t cells = 0;
        bool readable = false;
    };
    static Extent extentOfFile(const std::string& tmxFile);

    // Null when the file cannot be read.
    static TMXMapInfo* create(const std::string& tmxFile);
    // Image and tileset names resolve against resourcePath; null for empty or unreadable text.
    static TMXMapInfo* createWithXML(const std::string& tmxString, const std::string& resourcePath);

    TMXMapInfo();
    ~TMXMapInfo() override = default;

    bool initWithTMXFile(const std::string& tmxFile);
    bool initWithXML(const std::string& tmxString, const std::string& resourcePath);
    bool parseXMLFile(const std::string& xmlFilename);
    bool parseXMLString(const std::string& xmlString);

    // --- SAXDelegator ---
    void startElement(void* ctx, const char* name, const char** atts) override;
    void endElement(void* ctx, const char* name) override;
    void textHandler(void* ctx, const char* text, size_t length) override;

    int getOrientation() const { return _orientation; }
    void setOrientation(int orientation) { _orientation = orientation; }
    const Size& getMapSize() const { return _mapSize; }
    void setMapSize(const Size& mapSize) { _mapSize = mapSize; }
    const Size& getTileSize() const { return _tileSize; }
    void setTileSize(const Size& tileSize) { _tileSize = tileSize; }
    const Vector<TMXLayerInfo*>& getLayers() const { return _layers; }
    Vector<TMXLayerInfo*>& getLayers() { return _layers; }
    void setLayers(const Vector<TMXLayerInfo*>& layers) { _layers = layers; }
    const Vector<TMXTilesetInfo*>& getTilesets() const { return _tilesets; }
    Vector<TMXTilesetInfo*>& getTilesets() { return _tilesets; }
    void setTilesets(const Vector<TMXTilesetInfo*>& tilesets) { _tilesets = tilesets; }
    const Vector<TMXObjectGroup*>& getObjectGroups() const { return _objectGroups; }
    Vector<TMXObjectGroup*>& getObjectGroups() { return _objectGroups; }
    void setObjectGroups(const Vector<TMXObjectGroup*>& groups) { _objectGroups = groups; }
    int getParentElement() const { return _parentElement; }
    void setParentElement(int element) { _parentElement = element; }
    int getParentGID() const { return _parentGID; }
    void setParentGID(int gid) { _parentGID = gid; }
    int getLayerAttribs() const { return _layerAttribs; }
    void setLayerAttribs(int attribs) { _layerAttribs = attribs; }
    bool isStoringCharacters() const { return _storingCharacters; }
    void setStoringCharacters(bool storing) { _storingCharacters = storing; }
    const ValueMap& getProperties() const { return _properties; }
    ValueMap& getProperties() { return _properties; }
    void setProperties(const ValueMap& properties) { _properties = properties; }
    const std::string& getTMXFileName() const { return _TMXFileName; }
    void setTMXFileName(const std::string& fileName) { _TMXFileName = fileName; }
    const std::string& getCurrentString() const { return _currentString; }
    void setCurrentString(const std::string& text) { _currentString = text; }
    const ValueMapIntKey& getTileProperties() const { return _tileProperties; }
    ValueMapIntKey& getTileProperties() { return _tileProperties; }
    void setTileProperties(const ValueMapIntKey& properties) { _tileProperties = properties; }
    // The map as log lines name it: its file quoted, or the resource path of a map read from text.
    std::string mapName() const;

protected:
    void internalInit(const std::string& tmxFileName, const std::string& resourcePath);

private:
    void startMap(const ValueMap& attributes);
    // Notes a hexagonal map's stagger, to be named, when it is not the one drawn.
    void nameUndrawnStagger(const ValueMap& attributes);
    // Whether what the map asks that is not read is named now: the first time the map is read as
    // it is (a map text: unlike the last one named in its folder).
    bool firstNamingOfMap() const;
    // Names what the map asks that is not read, once the whole map is read.
    void nameWhatIsNotRead();
    void startTileset(const ValueMap& attributes);
    void startExternalTileset(const ValueMap& attributes, const std::string& source);
    void startTile(const ValueMap& attributes);
    void startLayer(const ValueMap& attributes);
    // Whether a layer of that many cells may hold them: false past the map's layer or cell bounds,
    // with one log line a map for each bound.
    bool withinMapBounds(const std::string& layerName, double cells);
    void startObjectGroup(const ValueMap& attributes);
    void startImage(const ValueMap& attributes);
    // A tileset file's image, beside the file as the editor saves it, else beside the map.
    std::string externalTilesetImage(const std::string& source) const;
    void startData(const ValueMap& attributes);
    // Chunks of an infinite map, which are not laid out: the layer is read empty.
    void startChunk();
    void startObject(const ValueMap& attributes);
    void startProperty(const ValueMap& attributes);
    void endProperty();
    // Adds a property to what the parent element says owns it, first or last value winning by owner.
    void addProperty(int owner, const std::string& name, const Value& value);
    void startPoints(const ValueMap& attributes, const char* key);
    void endData();
    void endBase64Data();
    void endCsvData();

    // A name from the map resolved as the map's own names are: against the map file's folder, or
    // the resource path of a map read from text. "" when it would leave the readable folders.
    std::string resolveReferencedName(const std::string& name) const;
    // The name taken beside the map's file, or in its resource folder.
    std::string pathBesideMap(const std::string& name) const;
    // The last object of the last group, or null.
    ValueMap* lastObject();

    // A map of another orientation is drawn as orthogonal.
    int _orientation = TMXOrientationOrtho;
    Size _mapSize;
    Size _tileSize;
    Vector<TMXLayerInfo*> _layers;
    Vector<TMXTilesetInfo*> _tilesets;
    Vector<TMXObjectGroup*> _objectGroups;
    int _parentElement = kNone;
    int _parentGID = 0;
    int _layerAttribs = kLayerAttribNone;
    bool _storingCharacters = false;
    ValueMap _properties;
    int _xmlTileIndex = 0;
    std::string _TMXFileName;
    std::string _resources;
    std::string _currentString;
    ValueMapIntKey _tileProperties;
    int _currentFirstGID = -1;
    bool _recordFirstGID = true;
    // Inside a data element whose tiles come as XML elements.
    bool _readingXmlTiles = false;
    // Inside a data element whose tiles come as comma-separated text.
    bool _readingCsvTiles = false;
    // Inside an external tileset file, which may not reference further files.
    int _externalTilesetDepth = 0;
    // How often the map names each tileset file; each is read once, however often it is named.
    std::map<std::string, int> _externalTilesetMentions;
    // The cells the layers read so far hold, against kMaxMapCells.
    double _cellsTaken = 0.0;
    // Reading only what extentOfFile tells, silently: the map is read again in full if it is built.
    bool _extentOnly = false;
    bool _layerCapLogged = false;
    bool _cellCapLogged = false;

    // What the map asks that is not read, named once it is read.
    TMXPassedOver _passedOver;
    // The hash of the map text being read, which names a map without a file.
    size_t _textHash = 0;
    // The tileset file being read ("" while in the map itself): its images lie beside it.
    std::string _externalTilesetFile;
    // Inside a data element, and whether its layer was found in chunks.
    bool _insideData = false;
    bool _chunkedData = false;
    // Inside a tileset's tile element, whose image is the tile's own; inside an image layer.
    bool _insideTilesetTile = false;
    bool _insideImageLayer = false;
    // Inside a tileset tile's object group: its collision shapes, which are not read.
    bool _insideTileShapes = false;
    // The last tileset named as a collection of images, once however many tiles it has.
    const TMXTilesetInfo* _collectionNamed = nullptr;
    // How deep property elements are nested: the members of a class-typed property are its own.
    int _propertyDepth = 0;
    // A property without a value attribute, whose value is its text, set at its end tag.
    struct TextProperty
    {
        bool open = false;
        // Its owner when it started.
        int owner = kNone;
        std::string name;
        std::string text;
        // Elements inside make it a class-typed property, read empty.
        bool hasElements = false;
    };
    TextProperty _textProperty;
};

} // namespace tesmo
