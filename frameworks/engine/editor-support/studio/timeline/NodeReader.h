#pragma once

#include "editor-support/NodeBuildBound.h"
#include "editor-support/studio/timeline/ParticleListCache.h"
#include "platform/FailedFiles.h"

#include <rapidjson/document.h>

#include <functional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace tesmo
{
class Node;
}

namespace studio::timeline
{

// Builds a node tree from the editor's node-tree export (plain nodes, sprites, particle systems,
// widgets and nested files), each node carrying an ActionTimelineData with its action tag, and
// hands the file's animation to the ActionTimelineCache. Main thread only.
class NodeReader
{
public:
    // Files nested below the one createNode was given, at most.
    static constexpr size_t kMaxNestedFiles = 16;
    // What one read (a call from outside, with all the files it nests) loads at most: nested files,
    // their bytes and nodes. A file read again at other places of a tree counts each time. Beyond
    // any the rest is left out, with a log line naming the file.
    static constexpr size_t kMaxNestedLoads = 256;
    static constexpr size_t kMaxNestedBytes = tesmo::kMaxNestedBytesOneReadReads;
    static constexpr size_t kMaxNodes = tesmo::kMaxNodesOneReadBuilds;

    static NodeReader* getInstance();
    static void destroyInstance();

    NodeReader() = default;
    NodeReader(const NodeReader&) = delete;
    NodeReader& operator=(const NodeReader&) = delete;

    // Does nothing; the reader keeps no cache.
    void purge() {}
    // Registers the class loaders.
    void init();

    // Sets the JSON path (and the GUI reader's file path) to the file's directory, or to "" when
    // recording is off, then loads it as loadNodeWithFile. Null when no tree is built. A file
    // that is no JSON document is named once and not read again until it changes.
    tesmo::Node* createNode(const std::string& fileName);
    tesmo::Node* loadNodeWithFile(const std::string& fileName);
    // The tree, autoreleased; null when the content builds no root.
    tesmo::Node* loadNodeWithContent(const std::string& content);

    void setRecordJsonPath(bool record) { _recordJsonPath = record; }
    bool isRecordJsonPath() const { return _recordJsonPath; }
    void setJsonPath(const std::string& jsonPath) { _jsonPath = jsonPath; }
    const std::string& getJsonPath() const { return _jsonPath; }

protected:
    // Every loader returns its node with one reference of its own on top, or null.
    tesmo::Node* loadNode(const rapidjson::Value& json);
    void initNode(tesmo::Node* node, const rapidjson::Value& json);

    tesmo::Node* loadSimpleNode(const rapidjson::Value& json);
    tesmo::Node* loadSubGraph(const rapidjson::Value& json);
    tesmo::Node* loadSprite(const rapidjson::Value& json);
    tesmo::Node* loadParticle(const rapidjson::Value& json);
    tesmo::Node* loadWidget(const rapidjson::Value& json);

private:
    using NodeLoader = std::function<tesmo::Node*(const rapidjson::Value&)>;

    // The nested file's node, or null when it would nest too deep, is already being read or the
    // read has loaded as many nested files as it may.
    tesmo::Node* createNestedNode(const std::string& fileName);
    // False (reported once per read) when the read has built as many nodes as it may.
    bool mayBuildNode();
    // The file being read, for log lines.
    std::string fileBeingRead() const;
    void loadSpriteSheets(const rapidjson::Value& document);
    // As loadNodeWithContent; parsed tells whether the content was a JSON document.
    tesmo::Node* loadTree(const std::string& content, bool& parsed);
    static void setWidgetFilePath(const std::string& path);

    std::unordered_map<std::string, NodeLoader> _loaders;
    bool _recordJsonPath = true;
    std::string _jsonPath;
    // The normalised full paths of the files being read, outermost first, and the names they
    // were given.
    std::vector<std::string> _filesBeingRead;
    std::vector<std::string> _namesBeingRead;
    // The contents being read, outermost first; the outermost resets what the read has loaded.
    size_t _contentsBeingRead = 0;
    size_t _nestedLoads = 0;
    size_t _nestedBytes = 0;
    size_t _nodesBuilt = 0;
    bool _nestedLoadsReported = false;
    bool _nodesReported = false;
    ParticleListCache _particleLists;
    // The sheets and textures the read has named, by their resolved full paths: a pair named again,
    // in this document or a nested one, in any spelling, read or failed, is not read again.
    std::set<std::pair<std::string, std::string>> _sheetsTried;
    tesmo::FailedFiles _undecodable;
};

} // namespace studio::timeline
