#pragma once

#include "core/Data.h"
#include "core/TextBudget.h"
#include "core/Ref.h"
#include "core/Value.h"
#include "core/Vector.h"
#include "core/math/Size.h"
#include "editor-support/NodeBuildBound.h"
#include "editor-support/builder/CCBAnimationManagerList.h"
#include "editor-support/builder/CCBMemberVariableAssigner.h"
#include "editor-support/builder/CCBRelativePositioning.h"
#include "editor-support/builder/CCBSelectorResolver.h"
#include "editor-support/builder/NodeLoaderListener.h"
#include "effects/ParticleBudget.h"
#include "platform/FileUtils.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tesmo
{
class Node;
class SpriteFrame;
} // namespace tesmo

namespace builder
{

class CCBAnimationManager;
class CCBKeyframe;
class CCBSequence;
class NodeLoader;
class NodeLoaderLibrary;

// What one top-level read shares with the readers of its nested documents.
struct CCBReadContext
{
    static constexpr int kMaxNodeDepth = 256;
    // Nested documents are bounded in breadth too: each may name others many times over.
    static constexpr int kMaxNestedReads = 4096;
    static constexpr size_t kMaxNestedBytes = tesmo::kMaxNestedBytesOneReadReads;
    // And the nodes they build: a small document naming a large one many times over builds its
    // nodes each time.
    static constexpr size_t kMaxNodes = tesmo::kMaxNodesOneReadBuilds;

    int depth = 0;                          // node records open, across nested documents
    size_t nodes = 0;                       // node records read, across nested documents
    int nestedReads = 0;                    // nested documents read so far
    size_t nestedBytes = 0;                 // their bytes together
    std::vector<std::string> openDocuments; // full paths of the documents being read
    bool broken = false;                    // the whole read yields nothing
    // Animation lists and sprite sheets named so far, read or failed, by their resolved full
    // paths: one named again, in any spelling or by another nested document, is not read again.
    std::set<std::string> animationFilesRead;
    std::set<std::string> spriteSheetsNamed;
    // Particles of the systems built, across nested documents; past the budget the read is broken.
    tesmo::ParticleBudget particles{"CCBReader"};
    // Texts handed to labels, across nested documents; past the budget the read is broken.
    tesmo::TextBudget laidOutText{"CCBReader", "lays out", tesmo::TextBudget::kLaidOutBytes};
    // Every cached string the read takes, copied at each use: a few times the bytes it may read.
    tesmo::TextBudget usedText{"CCBReader", "hands its loaders", 4 * kMaxNestedBytes};
    // Auto-plays of nested documents, started once the whole read succeeded.
    std::vector<std::pair<CCBAnimationManager*, int>> pendingAutoPlays;
};

// Turns one ".ccbi" document into a node graph. Documents come with hot updates: every read
// stays inside the document's bytes, a broken document yields nothing, and the files it names
// must lie inside the readable folders.
class CCBReader : public tesmo::Ref
{
public:
    enum class PropertyType : int
    {
        POSITION = 0,
        SIZE,
        POINT,
        POINT_LOCK,
        SCALE_LOCK,
        DEGREES,
        INTEGER,
        FLOAT,
        FLOAT_VAR,
        CHECK,
        SPRITEFRAME,
        TEXTURE,
        BYTE,
        COLOR3,
        COLOR4F_VAR,
        FLIP,
        BLEND_MODE,
        FNT_FILE,
        TEXT,
        FONT_TTF,
        INTEGER_LABELED,
        BLOCK,
        ANIMATION,
        CCB_FILE,
        STRING,
        BLOCK_CONTROL,
        FLOAT_SCALE,
        FLOAT_XY,
    };
    static constexpr int kLastPropertyType = static_cast<int>(PropertyType::FLOAT_XY);
    static constexpr int kVersion = 5;

    enum class TargetType : int
    {
        NONE = 0,
        DOCUMENT_ROOT = 1,
        OWNER = 2,
    };
    using PositionType = CCBPositionType;
    using SizeType = int;
    using ScaleType = CCBScaleType;

    CCBReader(NodeLoaderLibrary* library, CCBMemberVariableAssigner* assigner = nullptr,
              CCBSelectorResolver* resolver = nullptr, NodeLoaderListener* listener = nullptr);
    explicit CCBReader(CCBReader* parent);
    CCBReader();
    ~CCBReader() override;

    bool init();

    tesmo::Node* readNodeGraphFromFile(const char* fileName);
    tesmo::Node* readNodeGraphFromFile(const char* fileName, tesmo::Ref* owner);
    tesmo::Node* readNodeGraphFromFile(const char* fileName, tesmo::Ref* owner,
                                       const tesmo::Size& parentSize);
    tesmo::Node* readNodeGraphFromData(std::shared_ptr<tesmo::Data> data, tesmo::Ref* owner,
                                       const tesmo::Size& parentSize);

    static float getResolutionScale() { return ccbResolutionScale(); }
    static void setResolutionScale(float scale) { setCcbResolutionScale(scale); }

    tesmo::Ref* getOwner() const { return _owner; }
    CCBAnimationManager* getAnimationManager() const { return _animationManager; }
    void setAnimationManager(CCBAnimationManager* manager);
    std::shared_ptr<CCBAnimationManagerList> getAnimationManagers() const { return _animationManagers; }
    void setAnimationManagers(std::shared_ptr<CCBAnimationManagerList> managers)
    {
        _animationManagers = std::move(managers);
    }
    CCBSelectorResolver* getCCBSelectorResolver() const { return _selectorResolver; }
    CCBMemberVariableAssigner* getCCBMemberVariableAssigner() const { return _memberVariableAssigner; }
    NodeLoaderLibrary* getNodeLoaderLibrary() const { return _nodeLoaderLibrary; }
    // The names of the properties the node being read animates, or null between records.
    const std::set<std::string>* getAnimatedProperties() const { return _animatedProperties.get(); }
    std::set<std::string>& getLoadedSpriteSheet() { return _loadedSpriteSheets; }
    // True the first time this read names the animation list at path.
    bool isFirstMentionOfAnimationFile(const std::string& path)
    {
        return _context == nullptr ||
               _context->animationFilesRead.insert(tesmo::FileUtils::getInstance()->fullPathForFilename(path)).second;
    }
    // True while the particle systems this read built, one of count particles included, fit its
    // budget; past it the read is broken.
    bool takeParticles(int count);
    const std::string& getCCBRootPath() const { return _ccbRootPath; }
    void setCCBRootPath(const char* rootPath) { _ccbRootPath = rootPath != nullptr ? rootPath : ""; }
    bool isJSControlled() const { return _jsControlled; }

    void addOwnerOutletName(const std::string& name) { _ownerOutletNames.push_back(name); }
    void addOwnerOutletNode(tesmo::Node* node);
    tesmo::ValueVector getOwnerOutletNames() const;
    tesmo::Vector<tesmo::Node*>& getOwnerOutletNodes() { return _ownerOutletNodes; }
    void addOwnerCallbackName(const std::string& name) { _ownerCallbackNames.push_back(name); }
    void addOwnerCallbackNode(tesmo::Node* node);
    void addOwnerCallbackControlEvents(tesmo::extension::ControlEventType events);
    tesmo::ValueVector getOwnerCallbackNames() const;
    tesmo::Vector<tesmo::Node*>& getOwnerCallbackNodes() { return _ownerCallbackNodes; }
    tesmo::ValueVector& getOwnerCallbackControlEvents() { return _ownerCallbackControlEvents; }
    void addDocumentCallbackName(const std::string& name);
    void addDocumentCallbackNode(tesmo::Node* node);
    void addDocumentCallbackControlEvents(tesmo::extension::ControlEventType events);
    tesmo::Vector<tesmo::Node*>& getNodesWithAnimationManagers() { return _nodesWithAnimationManagers; }
    tesmo::Vector<CCBAnimationManager*>& getAnimationManagersForNodes() { return _animationManagersForNodes; }

    static std::string lastPathComponent(const char* path);
    static std::string deletePathExtension(const char* path);
    static bool endsWith(const std::string& text, const std::string& ending);

    // Attaches bytes to decode with the cursors at their start (readNodeGraphFromData does it too).
    void attachData(std::shared_ptr<tesmo::Data> data);

    // Decoding. A read past the document's end, a bad cache index or an impossible count marks
    // the document broken and yields 0 or "". A non-finite float reads as 0 (logged once).
    bool getBit();
    int readInt(bool isSigned);
    float readFloat();
    unsigned char readByte();
    bool readBool();
    std::string readUTF8();
    std::string readCachedString();
    // A cached string that a label will lay out, counted at each use against the read's budget.
    std::string readLaidOutText();
    // An element count that the bytes left can hold, else 0 and the document is broken.
    unsigned int readCount();
    bool readHeader();
    bool readStringCache();
    bool readSequences();
    bool readCallbackKeyframesForSeq(CCBSequence* sequence);
    bool readSoundKeyframesForSeq(CCBSequence* sequence);
    CCBKeyframe* readKeyframe(PropertyType type);
    // Marks the document broken: the whole read yields nothing.
    void markBroken();
    // Marks the read as yielding nothing for what is not in the document's bytes (a loader the
    // reader lacks or that makes no node, a bound of the whole read), which the reason, when given,
    // says: the file is not remembered as refused, and the next read tries it again.
    void markUnbuilt(const std::string& why = {});
    bool isBroken() const;

    tesmo::Node* readFileWithCleanUp(bool cleanUp, std::shared_ptr<CCBAnimationManagerList> managers);
    tesmo::Node* readNodeGraph(tesmo::Node* parent);
    void cleanUpNodeGraph(tesmo::Node* node);

    // The path to load for a name the document gives (root path in front), or "" when the name
    // is empty or would leave the readable folders (logged).
    std::string referencedPath(const std::string& name) const;
    // A TrueType font name the document gives: a family name as it is, a font file only when it
    // lies inside the readable folders, else "" (logged), which draws with the default font.
    std::string referencedFontName(const std::string& name) const;
    // A sound name a keyframe gives, or "" (logged) when it names no file inside the readable folders.
    std::string referencedSoundName(const std::string& name) const;
    // The root of the nested document the name gives, read for the node under parent, or null.
    tesmo::Node* readNestedDocument(const std::string& name, tesmo::Node* parent);
    // The sprite frame a sheet and a frame or image name give, or null; sheets load once per reader.
    tesmo::SpriteFrame* spriteFrameFor(const std::string& sheet, const std::string& frameName);

private:
    void resetForRead();
    // Names a document read from a file that did not decode (once until the file changes).
    void nameUndecodable(const std::string& name, const std::string& fullPath) const;
    void startPendingAutoPlays();
    // Counts a nested read of the bytes against the whole read's bounds; past them the read is broken.
    bool admitNestedRead(size_t bytes);
    tesmo::Node* readNodeRecord(tesmo::Node* parent);
    void readAnimatedSequences(tesmo::Node* node);
    void assignMember(tesmo::Node* node, int target, const std::string& memberName);
    void assignCustomProperties(tesmo::Node* node, NodeLoader* loader);
    tesmo::Node* replaceHolder(tesmo::Node* node);
    bool has(int32_t bytes) const;

    std::shared_ptr<tesmo::Data> _data;
    const unsigned char* _bytes = nullptr;
    int _currentByte = -1;
    int _currentBit = -1;
    // Its own bytes ran out inside a record, or it was marked unbuilt.
    bool _broken = false;
    bool _unbuilt = false;
    std::string _unbuiltBecause;
    // Its bytes do not start as a document of the version read.
    bool _headerRefused = false;
    bool _hasRead = false;
    bool _nonFiniteLogged = false;
    std::vector<std::string> _stringCache;
    std::set<std::string> _loadedSpriteSheets;
    tesmo::Ref* _owner = nullptr;
    CCBAnimationManager* _animationManager = nullptr;
    std::shared_ptr<CCBAnimationManagerList> _animationManagers;
    std::unique_ptr<std::set<std::string>> _animatedProperties;
    NodeLoaderLibrary* _nodeLoaderLibrary = nullptr;
    NodeLoaderListener* _nodeLoaderListener = nullptr;
    CCBMemberVariableAssigner* _memberVariableAssigner = nullptr;
    CCBSelectorResolver* _selectorResolver = nullptr;
    std::vector<std::string> _ownerOutletNames;
    tesmo::Vector<tesmo::Node*> _ownerOutletNodes;
    tesmo::Vector<tesmo::Node*> _nodesWithAnimationManagers;
    tesmo::Vector<CCBAnimationManager*> _animationManagersForNodes;
    std::vector<std::string> _ownerCallbackNames;
    tesmo::Vector<tesmo::Node*> _ownerCallbackNodes;
    tesmo::ValueVector _ownerCallbackControlEvents;
    std::string _ccbRootPath;
    bool _jsControlled = false;
    std::shared_ptr<CCBReadContext> _context;
};

} // namespace builder
