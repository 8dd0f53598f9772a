/*
 * Turns the bytes of a .ccbi document into a tree of nodes, with an animation manager for its
 * timelines. A read by file name loads the bytes and hands them to the read by data, which resets
 * the reader, reads header, strings and sequences, and then recurses through the node records. A
 * nested document gets a child reader that shares the read context, so limits, open paths and
 * fatal failures count for the whole read. Fields are taken from one moving position, so the order
 * of the read calls has to match the order in the document.
 */
#include "editor-support/builder/CCBReader.h"

#include "core/Director.h"
#include "core/KeepAlive.h"
#include "core/Log.h"
#include "core/Node.h"
#include "core/Utils.h"
#include "editor-support/builder/CCBAnimationManager.h"
#include "editor-support/builder/CCBFile.h"
#include "editor-support/builder/CCBKeyframe.h"
#include "editor-support/builder/CCBSequence.h"
#include "editor-support/builder/NodeLoader.h"
#include "editor-support/builder/NodeLoaderLibrary.h"
#include "platform/FailedFiles.h"
#include "platform/FileUtils.h"
#include "platform/MissingFileLog.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "sprites-text-menus/SpriteFrame.h"
#include "sprites-text-menus/SpriteFrameCache.h"
#include "sprites-text-menus/SpriteFrameLookup.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

using tesmo::Value;

namespace builder
{

namespace
{

const tesmo::FileReader kBuilderReader("CCBReader");

// Container size for a reader that was given none; without a director it is a default Size.
tesmo::Size windowSize()
{
    tesmo::Director* director = tesmo::Director::getInstance();
    return director != nullptr ? director->getWinSize() : tesmo::Size();
}

// Documents that did not decode, for every reader (main thread): a game reading one for each
// screen it opens hears of it once until the file is written again.
tesmo::FailedFiles& undecodableDocuments()
{
    static tesmo::FailedFiles documents;
    return documents;
}

} // namespace

// The library is retained here and released in the destructor. The assigner, resolver and listener
// are stored without a retain, so their owner must keep them alive while the reader uses them.
CCBReader::CCBReader(NodeLoaderLibrary* library, CCBMemberVariableAssigner* assigner,
                     CCBSelectorResolver* resolver, NodeLoaderListener* listener)
    : _nodeLoaderLibrary(library), _nodeLoaderListener(listener), _memberVariableAssigner(assigner),
      _selectorResolver(resolver)
{
    if (_nodeLoaderLibrary != nullptr)
        _nodeLoaderLibrary->retain();
    init();
}

// Serves nested documents: the child takes over the parent's library, assigner, resolver, listener
// and root path, but gets an animation manager of its own from init(). Owner and read context are
// not taken over here; readNestedDocument sets them.
CCBReader::CCBReader(CCBReader* parent)
{
    if (parent != nullptr)
    {
        _loadedSpriteSheets = parent->_loadedSpriteSheets;
        _nodeLoaderLibrary = parent->_nodeLoaderLibrary;
        if (_nodeLoaderLibrary != nullptr)
            _nodeLoaderLibrary->retain();
        _memberVariableAssigner = parent->_memberVariableAssigner;
        _selectorResolver = parent->_selectorResolver;
        _nodeLoaderListener = parent->_nodeLoaderListener;
        _ccbRootPath = parent->_ccbRootPath;
    }
    init();
}

CCBReader::CCBReader()
{
    init();
}

CCBReader::~CCBReader()
{
    if (_owner != nullptr)
        _owner->release();
    _owner = nullptr;
    if (_nodeLoaderLibrary != nullptr)
        _nodeLoaderLibrary->release();
    setAnimationManager(nullptr);
}

bool CCBReader::init()
{
    // The new manager starts with one reference and setAnimationManager adds a second, so the
    // release leaves the reader's own, and the pointer can still be used for the call after it.
    auto* manager = new CCBAnimationManager();
    setAnimationManager(manager);
    manager->release();
    manager->setRootContainerSize(windowSize());
    return true;
}

void CCBReader::setAnimationManager(CCBAnimationManager* manager)
{
    // Retaining first means that passing the manager already held does not destroy it in between.
    if (manager != nullptr)
        manager->retain();
    if (_animationManager != nullptr)
        _animationManager->release();
    _animationManager = manager;
}

void CCBReader::addOwnerOutletNode(tesmo::Node* node)
{
    if (node != nullptr)
        _ownerOutletNodes.pushBack(node);
}

void CCBReader::addOwnerCallbackNode(tesmo::Node* node)
{
    if (node != nullptr)
        _ownerCallbackNodes.pushBack(node);
}

void CCBReader::addOwnerCallbackControlEvents(tesmo::extension::ControlEventType events)
{
    _ownerCallbackControlEvents.push_back(Value(static_cast<int>(events)));
}

tesmo::ValueVector CCBReader::getOwnerOutletNames() const
{
    tesmo::ValueVector names;
    for (const std::string& name : _ownerOutletNames)
        names.push_back(Value(name));
    return names;
}

tesmo::ValueVector CCBReader::getOwnerCallbackNames() const
{
    tesmo::ValueVector names;
    for (const std::string& name : _ownerCallbackNames)
        names.push_back(Value(name));
    return names;
}

// Document callbacks are kept by the animation manager, while owner callbacks stay in this
// reader's own lists. Without a manager the call does nothing.
void CCBReader::addDocumentCallbackName(const std::string& name)
{
    if (_animationManager != nullptr)
        _animationManager->addDocumentCallbackName(name);
}

void CCBReader::addDocumentCallbackNode(tesmo::Node* node)
{
    if (_animationManager != nullptr)
        _animationManager->addDocumentCallbackNode(node);
}

void CCBReader::addDocumentCallbackControlEvents(tesmo::extension::ControlEventType events)
{
    if (_animationManager != nullptr)
        _animationManager->addDocumentCallbackControlEvents(events);
}

std::string CCBReader::lastPathComponent(const char* path)
{
    const std::string text = path != nullptr ? path : "";
    const size_t slash = text.rfind('/');
    // "ui/menu.png" gives "menu.png", a path without a slash comes back whole, and "ui/" gives an
    // empty string.
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

std::string CCBReader::deletePathExtension(const char* path)
{
    // Only a dot inside the last component, after its first character, starts an extension: "./part"
    // and "v1.2/part" have none, nor has ".hidden".
    const std::string text = path != nullptr ? path : "";
    const size_t slash = text.rfind('/');
    const size_t componentStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = text.rfind('.');
    // For "ui/menu.ccb" the component starts at 3 and the dot is at 7, which leaves "ui/menu". For
    // "v1.2/part" the start is 5 and the dot is at 2, so the text stays as it is.
    return dot == std::string::npos || dot <= componentStart ? text : text.substr(0, dot);
}

bool CCBReader::endsWith(const std::string& text, const std::string& ending)
{
    // The length test has to come first: with a longer ending the unsigned subtraction would wrap
    // round and compare would throw for a position past the end.
    return ending.size() <= text.size() &&
           text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

// Reading ----------------------------------------------------------------------------------------

tesmo::Node* CCBReader::readNodeGraphFromFile(const char* fileName)
{
    return readNodeGraphFromFile(fileName, nullptr);
}

tesmo::Node* CCBReader::readNodeGraphFromFile(const char* fileName, tesmo::Ref* owner)
{
    return readNodeGraphFromFile(fileName, owner, windowSize());
}

tesmo::Node* CCBReader::readNodeGraphFromFile(const char* fileName, tesmo::Ref* owner,
                                              const tesmo::Size& parentSize)
{
    if (fileName == nullptr || fileName[0] == '\0')
        return nullptr;
    std::string name = fileName;
    // "menu" becomes "menu.ccbi", while "menu.ccbi" is kept.
    if (!endsWith(name, ".ccbi"))
        name += ".ccbi";
    tesmo::FileUtils* files = tesmo::FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(name);
    // A document already noted as undecodable ends here, before its bytes are loaded again.
    if (undecodableDocuments().failedAsItIs(fullPath))
        return nullptr;
    auto data = std::make_shared<tesmo::Data>(files->getDataFromFile(fullPath));
    // Made here, ahead of readNodeGraphFromData, so that the outermost path counts as open: a
    // nested document that names it again is then recognised as a cycle.
    _context = std::make_shared<CCBReadContext>();
    _context->openDocuments.push_back(fullPath);
    tesmo::Node* root = readNodeGraphFromData(data, owner, parentSize);
    // A null root with neither flag set is returned without a report, as when a limit was passed,
    // which is logged on the spot and marks only the shared context.
    if (root != nullptr || (!_headerRefused && !_broken))
        return root;
    // A document marked unbuilt is reported with its cause and stays off the list of undecodable
    // documents, so the next read of it is tried afresh.
    if (!_unbuilt)
        nameUndecodable(name, fullPath);
    else if (!_unbuiltBecause.empty())
        tesmo::MissingFileLog::reportNotUsed(name, kBuilderReader, _unbuiltBecause + "; no node is made of it");
    return nullptr;
}

void CCBReader::nameUndecodable(const std::string& name, const std::string& fullPath) const
{
    const char* failure = _headerRefused
                              ? "is not a Builder document of the version read (5); no node is made of it"
                              : "ends inside a record (cut short or damaged); no node is made of it";
    if (!undecodableDocuments().name(fullPath, kBuilderReader, failure))
        tesmo::MissingFileLog::reportIfMissing(name, "CCBReader");
}

// Makes one reader usable for several reads by clearing what the last one left. The outlet and
// callback lists therefore describe the latest read only.
void CCBReader::resetForRead()
{
    _stringCache.clear();
    _broken = false;
    _unbuilt = false;
    _unbuiltBecause.clear();
    _headerRefused = false;
    _animatedProperties.reset();
    // The first read uses the manager made by init(). A later one needs a new manager, since
    // readNodeRecord takes a node as the document root only while the manager has none, and the
    // earlier document goes on with its own.
    if (_hasRead || _animationManager == nullptr)
    {
        auto* manager = new CCBAnimationManager();
        setAnimationManager(manager);
        manager->release();
    }
    _hasRead = true;
    _ownerOutletNames.clear();
    _ownerOutletNodes.clear();
    _ownerCallbackNames.clear();
    _ownerCallbackNodes.clear();
    _ownerCallbackControlEvents.clear();
    _nodesWithAnimationManagers.clear();
    _animationManagersForNodes.clear();
    _animationManagers.reset();
    _jsControlled = false;
}

tesmo::Node* CCBReader::readNodeGraphFromData(std::shared_ptr<tesmo::Data> data, tesmo::Ref* owner,
                                              const tesmo::Size& parentSize)
{
    resetForRead();
    if (!_context)
        _context = std::make_shared<CCBReadContext>();
    // This second reference keeps the queued auto plays reachable after _context is reset below.
    std::shared_ptr<CCBReadContext> context = _context;

    attachData(std::move(data));
    // The new owner is retained before the old one is released, so reading again with the same
    // owner does not destroy it.
    if (owner != nullptr)
        owner->retain();
    if (_owner != nullptr)
        _owner->release();
    _owner = owner;
    // Has to follow resetForRead, which may have replaced the manager.
    _animationManager->setRootContainerSize(parentSize);
    _animationManager->setOwner(owner);

    auto managers = std::make_shared<CCBAnimationManagerList>();
    tesmo::Node* root = readFileWithCleanUp(true, managers);
    // Asked before the context is dropped, because limits and cycles in nested documents are
    // recorded there.
    const bool broken = isBroken();
    _context.reset();
    if (root == nullptr || broken)
        return nullptr;
    tesmo::KeepAlive keepRoot(root);
    // An id of -1 means that no sequence plays by itself. The outer document starts first, with no
    // tween, and the nested ones follow in the order they were queued.
    if (_animationManager->getAutoPlaySequenceId() != -1)
        _animationManager->runAnimationsForSequenceIdTweenDuration(_animationManager->getAutoPlaySequenceId(),
                                                                   0.0f);
    for (const auto& [manager, id] : context->pendingAutoPlays)
        manager->runAnimationsForSequenceIdTweenDuration(id, 0.0f);
    context->pendingAutoPlays.clear();
    for (const CCBAnimationManagerList::Entry& entry : managers->entries())
    {
        // Comes after cleanUpNodeGraph, which would otherwise clear the managers from the nodes
        // again.
        entry.first->setUserObject(entry.second);
        if (_jsControlled)
        {
            // The two lists are filled together, so a node and its manager share one index.
            _nodesWithAnimationManagers.pushBack(entry.first);
            _animationManagersForNodes.pushBack(entry.second);
        }
    }
    return root;
}

// Reads one document, outermost or nested, from the current position. Nested readers pass false
// for cleanUp, because the outermost call clears the whole tree, nested roots included, once it is
// complete.
tesmo::Node* CCBReader::readFileWithCleanUp(bool cleanUp, std::shared_ptr<CCBAnimationManagerList> managers)
{
    if (!_context)
        _context = std::make_shared<CCBReadContext>();
    if (!readHeader())
    {
        // The flag belongs to this reader alone. A nested document with a refused header gives its
        // caller null without marking the shared context, so the outer read can go on.
        _headerRefused = true;
        return nullptr;
    }
    readStringCache();
    readSequences();
    // Node records refer to cached strings, so nothing is built when the tables before them did
    // not read.
    if (isBroken())
        return nullptr;
    // Must be set before the node records are read: nested documents met there add their managers
    // to this same list.
    setAnimationManagers(managers);
    tesmo::Node* root = readNodeGraph(nullptr);
    if (root == nullptr || isBroken())
        return nullptr;
    // Inserted after the records are read, so the managers of nested documents stand before that
    // of the document holding them.
    managers->insert(root, _animationManager);
    if (cleanUp)
        cleanUpNodeGraph(root);
    return root;
}

// Clears the user object of the node and, by recursion, of its whole subtree. The node must not be
// null.
void CCBReader::cleanUpNodeGraph(tesmo::Node* node)
{
    node->setUserObject(nullptr);
    for (tesmo::Node* child : node->getChildren())
        cleanUpNodeGraph(child);
}

tesmo::Node* CCBReader::readNestedDocument(const std::string& fileName, tesmo::Node* parent)
{
    // The name may carry another extension: "menu.ccb" and "menu" both lead to "menu.ccbi".
    const std::string name = deletePathExtension(fileName.c_str()) + ".ccbi";
    const std::string path = referencedPath(name);
    if (path.empty() || isBroken())
        return nullptr;
    tesmo::FileUtils* files = tesmo::FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(path);
    std::vector<std::string>& open = _context->openDocuments;
    // Only documents still being read are listed, so using one document twice side by side is
    // allowed. If a.ccbi nests b.ccbi and that nests a.ccbi, the second a.ccbi is found here and
    // the whole read fails.
    if (std::find(open.begin(), open.end(), fullPath) != open.end())
    {
        tesmo::log("CCBReader: %s nests itself; the document is not read", name.c_str());
        _context->broken = true;
        return nullptr;
    }
    auto data = std::make_shared<tesmo::Data>(files->getDataFromFile(fullPath));
    if (!admitNestedRead(static_cast<size_t>(data->getSize())))
        return nullptr;

    auto* child = new CCBReader(this);
    child->autorelease();
    child->_context = _context;
    // The nested document is laid out in its parent node's content size or, without a parent, in
    // the container size of the document that names it.
    child->_animationManager->setRootContainerSize(
        parent != nullptr ? parent->getContentSize() : _animationManager->getRootContainerSize());
    // The child is set up by hand and goes straight to readFileWithCleanUp, since
    // readNodeGraphFromData would start a separate list of managers. It holds the data because
    // _bytes points into it.
    child->_data = data;
    child->_bytes = data->getBytes();
    child->_currentByte = 0;
    child->_currentBit = 0;
    child->_hasRead = true;
    // The child's destructor releases its owner, so the child needs a reference of its own.
    if (_owner != nullptr)
        _owner->retain();
    child->_owner = _owner;
    child->_animationManager->setOwner(_owner);

    // Push and pop enclose the child's read. Deeper documents remove their own paths before
    // returning, so the last entry is this one again at the pop.
    open.push_back(fullPath);
    tesmo::Node* root = child->readFileWithCleanUp(false, _animationManagers);
    open.pop_back();
    if (child->_broken && !_context->broken)
        root = nullptr; // a nested document of its own that is broken fails its property only
    if (root == nullptr)
        return nullptr;
    // Queued until the outermost tree is complete. If A nests B and B nests C, and each has an
    // auto play, C is queued before B; A's own runs first, so they start as A, C, B.
    if (child->_animationManager->getAutoPlaySequenceId() != -1)
        _context->pendingAutoPlays.emplace_back(child->_animationManager,
                                                child->_animationManager->getAutoPlaySequenceId());

    // Without an owner, the script names gathered by the child are handed up, level by level, to
    // the outermost reader. Taking the smaller count keeps names and nodes in pairs: three names
    // and two nodes pass on two pairs.
    if (child->_jsControlled && _jsControlled && child->_owner == nullptr)
    {
        const size_t callbacks =
            std::min(child->_ownerCallbackNames.size(), child->_ownerCallbackNodes.size());
        for (size_t i = 0; i < callbacks; ++i)
        {
            addOwnerCallbackName(child->_ownerCallbackNames[i]);
            addOwnerCallbackNode(child->_ownerCallbackNodes.at(i));
        }
        const size_t outlets = std::min(child->_ownerOutletNames.size(), child->_ownerOutletNodes.size());
        for (size_t i = 0; i < outlets; ++i)
        {
            addOwnerOutletName(child->_ownerOutletNames[i]);
            addOwnerOutletNode(child->_ownerOutletNodes.at(i));
        }
    }
    return root;
}

// Counts one more nested document and its bytes against the totals of the whole read, repeated
// documents included. Reaching a limit exactly is still allowed; going past it marks the shared
// context and so ends the outer documents too.
bool CCBReader::admitNestedRead(size_t bytes)
{
    ++_context->nestedReads;
    _context->nestedBytes += bytes;
    if (_context->nestedReads <= CCBReadContext::kMaxNestedReads &&
        _context->nestedBytes <= CCBReadContext::kMaxNestedBytes)
        return true;
    tesmo::log("CCBReader: the document names more than %d nested documents or %zu bytes of them",
               CCBReadContext::kMaxNestedReads, CCBReadContext::kMaxNestedBytes);
    _context->broken = true;
    return false;
}

// Guards the recursion around readNodeRecord. Depth and node count live in the shared context, and
// a nested document is read while its holder's record is open, so its levels add to those of the
// outer document.
tesmo::Node* CCBReader::readNodeGraph(tesmo::Node* parent)
{
    if (isBroken())
        return nullptr;
    if (_context->depth >= CCBReadContext::kMaxNodeDepth)
    {
        tesmo::log("CCBReader: node records nest deeper than %d levels", CCBReadContext::kMaxNodeDepth);
        _context->broken = true;
        return nullptr;
    }
    if (++_context->nodes > CCBReadContext::kMaxNodes)
    {
        tesmo::log("CCBReader: the document and those it names build more than %zu nodes", CCBReadContext::kMaxNodes);
        _context->broken = true;
        return nullptr;
    }
    // Raised and lowered here, outside readNodeRecord, so that the many early returns there cannot
    // leave the depth out of step.
    ++_context->depth;
    tesmo::Node* node = readNodeRecord(parent);
    --_context->depth;
    // A node built before the failure is not handed on, so a broken read yields no partial tree.
    return isBroken() ? nullptr : node;
}

// Reads one record and its children: class, controller name for script documents, member target
// and name, animated sequences, properties, child count, children. A field must be read even where
// its value goes unused, as the next one starts where it ends.
tesmo::Node* CCBReader::readNodeRecord(tesmo::Node* parent)
{
    const std::string className = readCachedString();
    std::string controllerName;
    if (_jsControlled)
        controllerName = readCachedString();
    const int memberTarget = readInt(false);
    std::string memberName;
    if (memberTarget != 0)
        memberName = readCachedString();
    if (isBroken())
        return nullptr;

    NodeLoader* loader =
        _nodeLoaderLibrary != nullptr ? _nodeLoaderLibrary->getNodeLoader(className.c_str()) : nullptr;
    if (loader == nullptr)
    {
        tesmo::log("no corresponding node loader for %s", className.c_str());
        markUnbuilt("it has a node of the class \"" + className + "\", which the reader has no loader for");
        return nullptr;
    }
    tesmo::KeepAlive keepLoader(loader);
    tesmo::Node* node = loader->loadNode(parent, this);
    if (node == nullptr)
    {
        markUnbuilt("the loader of the class \"" + className + "\" made no node");
        return nullptr;
    }
    tesmo::KeepAlive keepNode(node);

    // The first node made for a document becomes its root. This happens before the rest of the
    // record, because member assignment to the document root, for this node or one below it, asks
    // the manager for it.
    if (_animationManager->getRootNode() == nullptr)
        _animationManager->setRootNode(node);
    if (_jsControlled && node == _animationManager->getRootNode())
        _animationManager->setDocumentControllerName(controllerName);

    // Leaves the names of the node's animated properties in _animatedProperties, which stays set
    // while the properties are parsed and is dropped before the children are read.
    readAnimatedSequences(node);
    if (isBroken())
        return nullptr;
    loader->parseProperties(node, parent, this);
    if (isBroken())
        return nullptr;

    // Remembered before the holder is replaced, since the node that takes its place is usually no
    // CCBFile and the test would then fail.
    const bool isHolder = dynamic_cast<CCBFile*>(node) != nullptr;
    if (isHolder)
        node = replaceHolder(node);
    tesmo::KeepAlive keepResult(node);

    // From here on the nested root stands for its holder: it takes the member name, the custom
    // properties and the children of the holder's record.
    assignMember(node, memberTarget, memberName);
    assignCustomProperties(node, loader);
    _animatedProperties.reset();

    const unsigned int childCount = readCount();
    for (unsigned int i = 0; i < childCount && !isBroken(); ++i)
    {
        tesmo::Node* child = readNodeGraph(node);
        // A child is added once its own subtree is complete.
        if (child != nullptr)
            node->addChild(child);
    }
    if (isBroken())
        return nullptr;

    // The root of a nested document had its turn in the child reader and is not told again. For
    // other nodes the call comes after the children are added, and a node that is itself a
    // listener is told in place of the reader's listener.
    if (!isHolder)
    {
        if (auto* listener = dynamic_cast<NodeLoaderListener*>(node))
            listener->nodeLoaded(node, loader);
        else if (_nodeLoaderListener != nullptr)
            _nodeLoaderListener->nodeLoaded(node, loader);
    }
    return node;
}

// Puts the nested root in the place of its holder and returns the node to use. The argument must
// be a CCBFile, as the cast is unchecked; the caller has tested it.
tesmo::Node* CCBReader::replaceHolder(tesmo::Node* node)
{
    auto* holder = static_cast<CCBFile*>(node);
    tesmo::Node* embedded = holder->getCCBFileNode();
    if (embedded == nullptr)
    {
        tesmo::log("CCBReader: a CCBFile record has no nested document; its empty holder stays");
        return holder;
    }
    tesmo::KeepAlive keepEmbedded(embedded);
    // The holder's placement and tag overwrite those of the nested root, because the outer
    // document decides where the nested one stands.
    embedded->setPosition(holder->getPosition());
    embedded->setRotation(holder->getRotation());
    embedded->setScaleX(holder->getScaleX());
    embedded->setScaleY(holder->getScaleY());
    embedded->setTag(holder->getTag());
    embedded->setVisible(true);
    // The outer document's timelines were registered for the holder before its properties were
    // read, so they have to be moved to the node that stays in the tree.
    _animationManager->moveAnimationsFromNode(holder, embedded);
    // A document whose root is a holder: the nested root stands for it, outer manager included.
    if (_animationManager->getRootNode() == holder)
        _animationManager->setRootNode(embedded);
    holder->setCCBFileNode(nullptr);
    // The node outlives this record's keep-alive: the pool lets it go with the read's other nodes.
    embedded->retain();
    embedded->autorelease();
    return embedded;
}

// Builds a table from sequence id to the properties animated in it, each with its keyframes, and
// gives it to the manager when it is not empty. If reading fails on the way, nothing is
// registered.
void CCBReader::readAnimatedSequences(tesmo::Node* node)
{
    _animatedProperties = std::make_unique<std::set<std::string>>();
    CCBAnimationManager::SequenceTable sequences;
    const unsigned int sequenceCount = readCount();
    for (unsigned int i = 0; i < sequenceCount && !isBroken(); ++i)
    {
        const int sequenceId = readInt(false);
        CCBAnimationManager::PropertyMap properties;
        const unsigned int propertyCount = readCount();
        for (unsigned int j = 0; j < propertyCount && !isBroken(); ++j)
        {
            auto* property = new CCBSequenceProperty();
            property->autorelease();
            property->setName(readCachedString().c_str());
            const int type = readInt(false);
            property->setType(type);
            // Checked before the number is cast to PropertyType for the keyframes. An unknown type
            // ends the read, as the layout of its keyframes is not known.
            if (type < 0 || type > kLastPropertyType)
            {
                tesmo::log("Unexpected property type: '%d'!", type);
                markBroken();
                return;
            }
            // Gathers the names over all sequences of the node, so a property animated in several
            // of them appears once.
            _animatedProperties->insert(property->getName());
            const unsigned int keyframeCount = readCount();
            for (unsigned int k = 0; k < keyframeCount && !isBroken(); ++k)
            {
                if (CCBKeyframe* keyframe = readKeyframe(static_cast<PropertyType>(type)))
                    property->getKeyframes().pushBack(keyframe);
            }
            properties.insert(property->getName(), property);
        }
        // If an id occurs twice in a record, the later properties replace the earlier ones.
        sequences[sequenceId] = properties;
    }
    if (!sequences.empty() && !isBroken())
        _animationManager->addNode(node, sequences);
}

// Hands a named node to the document root or the owner; target 0 means that the node has no member
// name. Script documents only record name and node, in the manager for the document root and in
// this reader for other targets.
void CCBReader::assignMember(tesmo::Node* node, int target, const std::string& memberName)
{
    if (target == 0)
        return;
    if (_jsControlled)
    {
        if (target == static_cast<int>(TargetType::DOCUMENT_ROOT))
        {
            _animationManager->addDocumentOutletName(memberName);
            _animationManager->addDocumentOutletNode(node);
        }
        else
        {
            addOwnerOutletName(memberName);
            addOwnerOutletNode(node);
        }
        return;
    }
    tesmo::Ref* targetObject = target == static_cast<int>(TargetType::DOCUMENT_ROOT)
                                   ? static_cast<tesmo::Ref*>(_animationManager->getRootNode())
                               : target == static_cast<int>(TargetType::OWNER) ? _owner
                                                                               : nullptr;
    // Reached with an unknown target, or when the read has no owner: the name is then ignored.
    if (targetObject == nullptr)
        return;
    bool assigned = false;
    if (auto* assigner = dynamic_cast<CCBMemberVariableAssigner*>(targetObject))
        assigned = assigner->assignMemberVariable(targetObject, memberName.c_str(), node);
    // The reader's own assigner is asked only when the target is no assigner itself or did not
    // take the member.
    if (!assigned && _memberVariableAssigner != nullptr)
        _memberVariableAssigner->assignMemberVariable(targetObject, memberName.c_str(), node);
}

// Offers the loader's custom properties to the node, then to the reader's assigner for those the
// node did not take. Nothing is offered for a node that is no assigner itself, nor in script
// documents.
void CCBReader::assignCustomProperties(tesmo::Node* node, NodeLoader* loader)
{
    tesmo::ValueMap& custom = loader->getCustomProperties();
    auto* assigner = dynamic_cast<CCBMemberVariableAssigner*>(node);
    if (custom.empty() || _jsControlled || assigner == nullptr)
        return;
    const tesmo::ValueMap properties = custom; // the assigner may read another document meanwhile
    for (const auto& [name, value] : properties)
    {
        const bool taken = assigner->assignCustomProperty(node, name.c_str(), value);
        if (!taken && _memberVariableAssigner != nullptr)
            _memberVariableAssigner->assignCustomProperty(node, name.c_str(), value);
    }
}

// Referenced files --------------------------------------------------------------------------------

std::string CCBReader::referencedPath(const std::string& name) const
{
    if (name.empty())
        return {};
    // Plain joining, so the root path has to bring its own slash: "ui/" and "a.png" give
    // "ui/a.png". This joined name is what callers receive, not the full path, and an empty string
    // means refused.
    const std::string joined = _ccbRootPath + name;
    namespace fs = std::filesystem;
    const std::string fullPath = tesmo::FileUtils::getInstance()->fullPathForFilename(joined);
    // An absolute name is refused as written, whatever the root path; a relative one is judged
    // with the root path, so that one climbing through it is followed through links too.
    const bool asWritten = fs::path(name).is_absolute() || fs::path(joined).is_absolute();
    return tesmo::utils::vetReferencedFile("CCBReader", "", asWritten ? name : joined, fullPath) ? joined
                                                                                                : std::string();
}

std::string CCBReader::referencedFontName(const std::string& name) const
{
    // The font lookup opens a name that names a file, as found on the search paths or as written,
    // and takes any other name as a family; only the first kind has to stay inside.
    namespace fs = std::filesystem;
    tesmo::FileUtils* files = tesmo::FileUtils::getInstance();
    std::error_code error;
    const bool found = !name.empty() && files->isFileExist(name);
    // With the error code, a failed file test gives false instead of throwing, and the name then
    // passes as a font family.
    if (name.empty() || (!found && !fs::is_regular_file(name, error)))
        return name;
    const std::string fullPath = found ? files->fullPathForFilename(name) : fs::absolute(name, error).string();
    // Refused, the default font is used.
    return tesmo::utils::vetReferencedFile("CCBReader", "", name, fullPath) ? name : std::string();
}

std::string CCBReader::referencedSoundName(const std::string& name) const
{
    if (name.empty())
        return name;
    // The audio engine finds sounds by their bare name, without the root path.
    const std::string fullPath = tesmo::FileUtils::getInstance()->fullPathForFilename(name);
    return tesmo::utils::vetReferencedFile("CCBReader", "", name, fullPath) ? name : std::string();
}

// Finds the frame for a sprite property. Without a sheet the frame name is an image file; with
// one, the sheet is loaded if needed and the frame is looked up by name. Null when the name is
// empty or the file is refused.
tesmo::SpriteFrame* CCBReader::spriteFrameFor(const std::string& sheet, const std::string& frameName)
{
    if (frameName.empty())
        return nullptr;
    if (sheet.empty())
    {
        const std::string path = referencedPath(frameName);
        tesmo::TextureCache* textures = tesmo::Director::getInstance()->getTextureCache();
        tesmo::Texture2D* texture = path.empty() || textures == nullptr ? nullptr : textures->addImage(path);
        if (texture == nullptr)
            return nullptr;
        const tesmo::Size size = texture->getContentSize();
        // The frame covers the whole image: a texture of 64 by 32 gives the rectangle 0, 0, 64,
        // 32.
        return tesmo::SpriteFrame::createWithTexture(texture,
                                                     tesmo::Rect(0.0f, 0.0f, size.width, size.height));
    }
    const std::string path = referencedPath(sheet);
    if (path.empty())
        return nullptr;
    tesmo::SpriteFrameCache* frames = tesmo::SpriteFrameCache::getInstance();
    // Known by the file, so that a sheet spelled many ways, or named by many nested documents, is
    // asked for once in a read.
    const std::string fullPath = tesmo::FileUtils::getInstance()->fullPathForFilename(path);
    const bool first = _loadedSpriteSheets.insert(fullPath).second;
    // Two nested documents side by side do not see each other's _loadedSpriteSheets, so the set in
    // the shared context stops the second from asking again. Outside a read there is no context
    // and the reader's own set decides.
    if (first && (_context == nullptr || _context->spriteSheetsNamed.insert(fullPath).second))
        frames->addSpriteFramesWithFile(path);
    return tesmo::SpriteFrameLookup::find(frameName);
}

} // namespace builder
