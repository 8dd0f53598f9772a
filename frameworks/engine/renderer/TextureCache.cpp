/*
 * Turns image files into cached textures, either at once in addImage or in two halves:
 * addImageAsync queues a request, the loader thread decodes it in loadImage, and
 * addImageAsyncCallBack later takes one result, makes the texture and calls back. Separate mutexes
 * guard the request queue, the results with their per-file counts, the texture map and the
 * loader's wake-up flags, and no code here holds two of them at once. The main thread reads the
 * map without its lock because it alone changes it. File stamps let textures of changed files drop
 * out before a load looks in the cache.
 */
#include "renderer/TextureCache.h"

#include "core/Director.h"
#include "core/Log.h"
#include "core/LogText.h"
#include "core/Scheduler.h"
#include "core/StringUtils.h"
#include "platform/FileUtils.h"
#include "platform/Image.h"
#include "platform/MissingFileLog.h"
#include "renderer/Texture2D.h"

#include <cstdio>
#include <vector>

namespace tesmo
{

namespace
{

const FileReader kTextureReader("TextureCache");

// The longest key a listing line shows; the rest of the line fits beside it.
constexpr std::size_t kMaxListedKeyBytes = 1024;

// An empty path stays empty without a file lookup; addImage and reloadTexture take an empty result
// as not found.
std::string fullPathOf(const std::string& path)
{
    return path.empty() ? std::string() : FileUtils::getInstance()->fullPathForFilename(path);
}

// Bytes of the texture's level 0; 64-bit arithmetic, so no size the GPU takes can overflow it.
unsigned long long textureBits(const Texture2D* texture)
{
    // Each factor is widened before multiplying: 16384 x 16384 at 32 bits per pixel is 2^33, which
    // no longer fits in 32 bits.
    return static_cast<unsigned long long>(texture->getPixelsWide()) *
           static_cast<unsigned long long>(texture->getBitsPerPixelForFormat()) *
           static_cast<unsigned long long>(texture->getPixelsHigh());
}

} // namespace

// How the loader answered one request.
enum class TextureCache::Outcome
{
    Decoded,
    // Also the answer for a file already known to be undecodable, which is then not read at all.
    Failed,
    SkippedCached,  // the texture was already cached
    SkippedWaiting, // an earlier answer for the same file was still waiting
};

TextureCache::TextureCache() = default;

TextureCache::~TextureCache()
{
    // The loader must be joined before anything else, since the later steps touch the queues
    // without locks. Delivery is unscheduled next, so that the scheduler keeps no callback into a
    // dead object.
    waitForQuit();
    unscheduleDelivery();
    discardPendingWork();
    removeAllTextures();
}

std::string TextureCache::getDescription() const
{
    return StringUtils::format("<TextureCache | Number of textures = %d>",
                               static_cast<int>(_textures.size()));
}

Texture2D* TextureCache::addImage(const std::string& path)
{
    const std::string fullPath = fullPathOf(path);
    if (fullPath.empty())
        return nullptr;
    // Must come before the lookup, or a texture made from an older state of the file would be
    // returned as a hit.
    dropChangedFiles();
    const auto cached = _textures.find(fullPath);
    if (cached != _textures.end() && cached->second != nullptr)
        return cached->second;

    if (failedAsItIs(fullPath))
        return nullptr;
    auto* image = new Image();
    Texture2D* texture = nullptr;
    // Taken before the decode, so a rewrite during the read leaves a stamp that no longer matches
    // the file.
    FileStampedEntries::File read = FileStampedEntries::File::now(fullPath);
    // The cache names its own failures; the image need not remember them too.
    if (image->initWithImageFileThreadSafe(fullPath))
    {
        texture = new Texture2D();
        if (texture->initWithImage(image))
        {
            // The creation reference passes to the cache, and the caller gets a plain pointer
            // without a reference of its own. A caller that keeps the texture past its removal
            // from the cache must retain it.
            storeTexture(fullPath, texture);
            _stamps.stampAsRead(fullPath, {std::move(read)});
        }
        else
        {
            texture->release();
            texture = nullptr;
        }
    }
    else
    {
        noteFailure(path, fullPath, image->getFailure());
    }
    image->release();
    return texture;
}

void TextureCache::noteFailure(const std::string& asked, const std::string& fullPath, const std::string& why)
{
    // The full path is tried first as a present but undecodable file; only when that is declined
    // does the missing-file report go out, under the name the caller used.
    const std::string failure = why.empty() ? "cannot be decoded" : "cannot be decoded: " + why;
    if (!_undecodable.name(fullPath, kTextureReader, failure.c_str()))
        MissingFileLog::reportIfMissing(asked, kTextureReader.name());
}

bool TextureCache::failedAsItIs(const std::string& fullPath) const
{
    return _undecodable.failedAsItIs(fullPath);
}

Texture2D* TextureCache::addImage(Image* image, const std::string& key)
{
    // The lookup comes before the null check, so a null image still yields a texture already
    // cached under the key. No file stamp is recorded for a texture made here, so dropChangedFiles
    // does not drop it.
    const auto cached = _textures.find(key);
    if (cached != _textures.end() && cached->second != nullptr)
        return cached->second;
    if (image == nullptr)
        return nullptr;
    auto* texture = new Texture2D();
    if (!texture->initWithImage(image))
    {
        texture->release();
        return nullptr;
    }
    storeTexture(key, texture);
    // The cache keeps the creation reference; the caller's lasts this frame.
    texture->retain();
    texture->autorelease();
    return texture;
}

void TextureCache::addImageAsync(const std::string& path, const Callback& callback)
{
    const std::string fullPath = fullPathOf(path);
    dropChangedFiles();
    const auto cached = _textures.find(fullPath);
    if (cached != _textures.end() && cached->second != nullptr)
    {
        // A hit is answered on the spot and never counted in _asyncRefCount, so it starts neither
        // the loader nor the delivery.
        if (callback)
            callback(cached->second);
        return;
    }

    // True before the first request and again after waitForQuit has joined the loader. The quit
    // flag has to be cleared before the new thread starts, or that thread would end at its first
    // empty look.
    if (!_loadingThread.joinable())
    {
        {
            std::lock_guard<std::mutex> lock(_sleepMutex);
            _needQuit = false;
        }
        _loadingThread = std::thread(&TextureCache::loadImage, this);
    }
    // Counts requests not yet delivered. Only the step from 0 to 1 schedules the delivery: three
    // requests in a row schedule it once, and the third delivery takes it off again.
    if (_asyncRefCount == 0)
        scheduleDelivery();
    ++_asyncRefCount;

    // Made here, so that the loader never creates or destroys engine objects.
    Request request{std::make_unique<AsyncStruct>(fullPath, callback), new Image()};
    // Worked out here because the record of failures belongs to the main thread; the loader only
    // reads the copied flag.
    request.request->knownUndecodable = failedAsItIs(fullPath);
    {
        // The push must precede the wake-up note. Were the note set first, the loader could
        // consume it, find the queue still empty and go to sleep with the request arriving behind
        // it.
        std::lock_guard<std::mutex> lock(_requestMutex);
        _requestQueue.push_back(std::move(request));
    }
    {
        std::lock_guard<std::mutex> lock(_sleepMutex);
        _wakeUp = true;
    }
    _sleepCondition.notify_one();
}

void TextureCache::loadImage()
{
    for (;;)
    {
        Request next;
        {
            // Held only while one request is taken out, so the main thread can queue more during a
            // long decode.
            std::lock_guard<std::mutex> lock(_requestMutex);
            if (!_requestQueue.empty())
            {
                next = std::move(_requestQueue.front());
                _requestQueue.pop_front();
            }
        }
        if (next.request != nullptr)
        {
            decodeRequest(next);
            continue;
        }
        // Requests pushed after the look above set the wake-up note under this mutex, so
        // none can slip in between the look and the wait.
        std::unique_lock<std::mutex> lock(_sleepMutex);
        if (_needQuit)
            break;
        // The condition covers spurious wake-ups and a notification sent before the wait began.
        // One note may stand for several requests, since the loop goes on taking them until the
        // queue is empty.
        _sleepCondition.wait(lock, [this] { return _needQuit || _wakeUp; });
        _wakeUp = false;
    }
}

void TextureCache::decodeRequest(Request& next)
{
    // Each request gets exactly one result, even when it is skipped or fails, because the delivery
    // lowers _asyncRefCount once per result.
    auto result = std::make_unique<ImageInfo>();
    const std::string& filename = next.request->filename;
    if (isCached(filename))
        result->outcome = Outcome::SkippedCached;
    else if (isWaitingResult(filename))
        result->outcome = Outcome::SkippedWaiting;
    else if (next.request->knownUndecodable)
        result->outcome = Outcome::Failed;
    else
    {
        result->read = FileStampedEntries::File::now(filename);
        result->outcome =
            next.image->initWithImageFileThreadSafe(filename) ? Outcome::Decoded : Outcome::Failed;
    }
    result->request = std::move(next.request);
    result->image = next.image;

    std::lock_guard<std::mutex> lock(_resultMutex);
    // A count rather than a flag, since one file can have several results queued: two requests for
    // the same file give 2, the first delivery leaves 1 and the second erases the entry. It
    // changes under the same lock as the queue, so the two agree.
    ++_waitingResults[result->request->filename];
    _resultQueue.push_back(std::move(result));
}

bool TextureCache::isCached(const std::string& filename)
{
    // Looks only at the key and never at the texture, which the main thread may release at any
    // time.
    std::lock_guard<std::mutex> lock(_texturesMutex);
    return _textures.find(filename) != _textures.end();
}

bool TextureCache::isWaitingResult(const std::string& filename)
{
    std::lock_guard<std::mutex> lock(_resultMutex);
    return _waitingResults.contains(filename);
}

void TextureCache::addImageAsyncCallBack(float /*dt*/)
{
    ImageInfo* oldest = nullptr;
    {
        std::lock_guard<std::mutex> lock(_resultMutex);
        if (_resultQueue.empty())
            return;
        // The raw pointer stays valid after the unlock: only this method pops results while the
        // loader runs, and a push at the back moves no ImageInfo, as the queue holds pointers.
        oldest = _resultQueue.front().get();
    }
    // The result stays queued until its texture is cached, so the loader always finds the file
    // in one place or the other and never decodes it twice.
    Texture2D* texture = textureForResult(*oldest);
    std::unique_ptr<ImageInfo> done;
    {
        std::lock_guard<std::mutex> lock(_resultMutex);
        done = std::move(_resultQueue.front());
        _resultQueue.pop_front();
        const auto waiting = _waitingResults.find(done->request->filename);
        if (--waiting->second == 0)
            _waitingResults.erase(waiting);
    }
    // Called with no lock held, so the callback may itself request or unbind images. The count
    // falls only afterwards: if the last callback adds a request, it goes from 1 to 2 and back to
    // 1, and the delivery stays scheduled.
    if (done->request->callback)
        done->request->callback(texture);
    done->image->release();

    --_asyncRefCount;
    if (_asyncRefCount == 0)
        unscheduleDelivery();
}

Texture2D* TextureCache::textureForResult(const ImageInfo& result)
{
    const std::string& filename = result.request->filename;
    // A purge may have come while the loader read the file.
    dropChangedFiles();
    // Checked before the outcome, so a texture cached in the meantime wins over whatever the
    // loader answered, and its decoded pixels are then dropped.
    const auto cached = _textures.find(filename);
    if (cached != _textures.end() && cached->second != nullptr)
        return cached->second;
    switch (result.outcome)
    {
    case Outcome::Decoded:
    {
        auto* texture = new Texture2D();
        if (!texture->initWithImage(result.image))
        {
            texture->release();
            return nullptr;
        }
        storeTexture(filename, texture);
        // Uses the stamp the loader took before reading, not the file's present state, so a
        // rewrite since then is still noticed.
        _stamps.stampAsRead(filename, {result.read});
        // The cache keeps the creation reference; the callback's lasts this frame.
        texture->retain();
        texture->autorelease();
        return texture;
    }
    case Outcome::SkippedCached:
        // Removed from the cache since the loader looked.
        return addImage(filename);
    case Outcome::Failed:
        // Rewritten since it was asked for, so the loader's answer is stale.
        if (result.request->knownUndecodable && !failedAsItIs(filename))
            return addImage(filename);
        noteFailure(filename, filename, result.image->getFailure());
        break;
    // Results are delivered in order, so the earlier answer has been handled by now. Coming here
    // means it left no texture in the cache, and the callback gets null.
    case Outcome::SkippedWaiting:
        break;
    }
    return nullptr;
}

void TextureCache::unbindImageAsync(const std::string& filename)
{
    // Requests carry full paths, so the given name is resolved before it is compared.
    const std::string fullPath = fullPathOf(filename);
    std::lock_guard<std::mutex> lock(_resultMutex);
    for (auto& waiting : _resultQueue)
    {
        if (waiting->request->filename == fullPath)
        {
            waiting->request->callback = nullptr;
            return;
        }
    }
}

void TextureCache::unbindAllImageAsync()
{
    std::lock_guard<std::mutex> lock(_resultMutex);
    for (auto& waiting : _resultQueue)
        waiting->request->callback = nullptr;
}

bool TextureCache::reloadTexture(const std::string& fileName)
{
    const std::string fullPath = fullPathOf(fileName);
    if (fullPath.empty())
        return false;
    const auto cached = _textures.find(fullPath);
    if (cached == _textures.end() || cached->second == nullptr)
        return addImage(fullPath) != nullptr;
    auto* image = new Image();
    FileStampedEntries::File read = FileStampedEntries::File::now(fullPath);
    // Loads into the existing object, so holders of the pointer see the new picture. If decoding
    // fails, the texture is not touched and the old stamp stays. Unlike addImage, this path
    // decodes even a file recorded as undecodable.
    const bool reloaded =
        image->initWithImageFileThreadSafe(fullPath) && cached->second->initWithImage(image);
    image->release();
    if (reloaded)
        _stamps.stampAsRead(fullPath, {std::move(read)});
    return reloaded;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const
{
    // The key is tried as given first, because textures added from an Image may sit under names
    // that are not paths.
    auto found = _textures.find(key);
    if (found == _textures.end())
        found = _textures.find(fullPathOf(key));
    return found != _textures.end() ? found->second : nullptr;
}

void TextureCache::removeTextureForKey(const std::string& key)
{
    auto found = _textures.find(key);
    if (found == _textures.end())
        found = _textures.find(fullPathOf(key));
    if (found != _textures.end())
        eraseTexture(found);
}

void TextureCache::removeTexture(Texture2D* texture)
{
    if (texture == nullptr)
        return;
    for (auto entry = _textures.begin(); entry != _textures.end(); ++entry)
    {
        if (entry->second == texture)
        {
            // The erase invalidates the iterator, so the walk has to end here.
            eraseTexture(entry);
            return;
        }
    }
}

void TextureCache::removeAllTextures()
{
    std::unordered_map<std::string, Texture2D*> removed;
    {
        std::lock_guard<std::mutex> lock(_texturesMutex);
        // The swap empties the map under the lock, and the releases follow without it, so the
        // loader is not held up while textures are destroyed.
        removed.swap(_textures);
    }
    _stamps.clear();
    for (auto& [key, texture] : removed)
    {
        if (texture != nullptr)
            texture->release();
    }
}

void TextureCache::removeUnusedTextures()
{
    std::vector<Texture2D*> unused;
    {
        std::lock_guard<std::mutex> lock(_texturesMutex);
        for (auto entry = _textures.begin(); entry != _textures.end();)
        {
            // One reference means the cache's own. A texture handed out with retain and
            // autorelease still counts at least 2 until that autorelease takes effect, so it
            // survives this pass.
            if (entry->second != nullptr && entry->second->getReferenceCount() == 1)
            {
                unused.push_back(entry->second);
                // Comes before the erase, which destroys the key it refers to.
                _stamps.forget(entry->first);
                entry = _textures.erase(entry);
            }
            else
            {
                ++entry;
            }
        }
    }
    for (Texture2D* texture : unused)
        texture->release();
}

void TextureCache::storeTexture(const std::string& key, Texture2D* texture)
{
    // Takes over the caller's creation reference. A texture already under the key would be
    // overwritten without a release, so callers first make sure that none is there.
    std::lock_guard<std::mutex> lock(_texturesMutex);
    _textures[key] = texture;
}

void TextureCache::eraseTexture(std::unordered_map<std::string, Texture2D*>::iterator entry)
{
    // The pointer is saved and the stamp forgotten while the entry still exists. The release comes
    // after the unlock.
    Texture2D* texture = entry->second;
    _stamps.forget(entry->first);
    {
        std::lock_guard<std::mutex> lock(_texturesMutex);
        _textures.erase(entry);
    }
    if (texture != nullptr)
        texture->release();
}

void TextureCache::dropChangedFiles()
{
    for (const std::string& key : _stamps.takeChanged())
    {
        // Only the cache's reference goes: other holders keep the old picture, and the next load
        // makes a new texture. A stamped key may have no entry, hence the check.
        if (const auto found = _textures.find(key); found != _textures.end())
            eraseTexture(found);
    }
}

void TextureCache::waitForQuit()
{
    {
        // Setting the flag under the mutex keeps it from falling between the loader's test and its
        // sleep, where the notification would be lost. Without a running loader nothing is joined,
        // so a repeated call does no harm.
        std::lock_guard<std::mutex> lock(_sleepMutex);
        _needQuit = true;
    }
    _sleepCondition.notify_one();
    if (_loadingThread.joinable())
        _loadingThread.join();
}

void TextureCache::scheduleDelivery()
{
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    if (scheduler == nullptr)
        return;
    // Retained and remembered, so that the unscheduling reaches this same scheduler even if the
    // Director has another by then.
    scheduler->retain();
    _deliveryScheduler = scheduler;
    scheduler->schedule(scheduleSelector(&TextureCache::addImageAsyncCallBack), this, 0, false);
}

void TextureCache::unscheduleDelivery()
{
    if (_deliveryScheduler == nullptr)
        return;
    _deliveryScheduler->unschedule(scheduleSelector(&TextureCache::addImageAsyncCallBack), this);
    _deliveryScheduler->release();
    _deliveryScheduler = nullptr;
}

// After the loader has ended: the answers nobody will collect.
void TextureCache::discardPendingWork()
{
    // Requests and results hold their images as raw pointers, so each is released by hand before
    // its queue is cleared. The callbacks are dropped without being called.
    for (Request& request : _requestQueue)
        request.image->release();
    _requestQueue.clear();
    for (const auto& result : _resultQueue)
        result->image->release();
    _resultQueue.clear();
    _waitingResults.clear();
    _asyncRefCount = 0;
}

std::string TextureCache::getCachedTextureInfo() const
{
    std::string info;
    unsigned long long totalBytes = 0;
    for (const auto& [key, texture] : _textures)
    {
        if (texture == nullptr)
            continue;
        // For 1024 x 1024 at 32 bits per pixel this is 33,554,432 bits, which adds 4,194,304 bytes
        // to the total and shows as 4096 KB in the line.
        const unsigned long long bits = textureBits(texture);
        totalBytes += bits / 8;
        char line[4096];
        // A key is a file's name: shown so that it can neither start a line of the listing nor
        // push the rest of its line out.
        std::snprintf(line, sizeof line, "\"%s\" rc=%lu id=%lu %lu x %lu @ %ld bpp => %lu KB\n",
                      printableLogText(key, kMaxListedKeyBytes).c_str(),
                      static_cast<unsigned long>(texture->getReferenceCount()),
                      static_cast<unsigned long>(texture->getName()),
                      static_cast<unsigned long>(texture->getPixelsWide()),
                      static_cast<unsigned long>(texture->getPixelsHigh()),
                      static_cast<long>(texture->getBitsPerPixelForFormat()),
                      static_cast<unsigned long>(bits / 8192));
        info += line;
    }
    // The number of textures is the size of the map, so it includes null entries, which the lines
    // above leave out.
    info += StringUtils::format("TextureCache dumpDebugInfo: %ld textures, for %lu KB (%.2f MB)\n",
                                static_cast<long>(_textures.size()),
                                static_cast<unsigned long>(totalBytes / 1024),
                                static_cast<double>(totalBytes) / (1024.0 * 1024.0));
    return info;
}

} // namespace tesmo
