#pragma once

#include "core/Ref.h"
#include "platform/FailedFiles.h"
#include "platform/FileStampedEntries.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

namespace tesmo
{

class Image;
class Scheduler;
class Texture2D;

// Textures by image path, so that each file is decoded and uploaded once. Loads on request
// or, asynchronously, on a loader thread that reads and decodes files while the main thread
// turns at most one decoded image per frame into a texture and calls the requester back.
// Everything but the loader runs on the main thread, with the GL context current.
class TextureCache : public Ref
{
public:
    using Callback = std::function<void(Texture2D*)>;

    // One asynchronous request.
    struct AsyncStruct
    {
        AsyncStruct(const std::string& fullPath, const Callback& whenLoaded)
            : filename(fullPath), callback(whenLoaded)
        {
        }

        std::string filename; // the full path
        Callback callback;    // may be empty
        // The file failed to decode as it is now: the loader answers without reading it.
        bool knownUndecodable = false;
    };

    TextureCache();
    // Ends and joins the loader first.
    ~TextureCache() override;
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    virtual std::string getDescription() const;

    // The texture cached under the path's full path, else one decoded from the file and
    // cached; null when the file cannot be found, read, decoded or uploaded. A file that could not
    // be decoded is not decoded again while its size, change time and the enciphered files' key
    // stay the same: a document naming one broken picture many times would otherwise pay its
    // decoding each time.
    Texture2D* addImage(const std::string& path);
    // The texture cached under the key verbatim, else a new one made from the image and cached
    // under the key; null (nothing cached) when the image cannot become a texture.
    Texture2D* addImage(Image* image, const std::string& key);

    // Calls back, on the main thread, with the texture of the file, or null when it cannot be
    // loaded. A file already cached calls back before this returns. Runs the per-frame
    // delivery on the Director's Scheduler while requests are open.
    virtual void addImageAsync(const std::string& path, const Callback& callback);
    // Drops the callback of the first decoded, undelivered result for the path; the texture
    // is still made and cached. Requests the loader has not answered keep their callbacks.
    virtual void unbindImageAsync(const std::string& filename);
    // The same for every decoded, undelivered result.
    virtual void unbindAllImageAsync();

    // Decodes the file again into the cached texture, which keeps its identity; a file not
    // cached is loaded as addImage does. False when it cannot be loaded.
    bool reloadTexture(const std::string& fileName);

    // Under the key verbatim, else under its full path; null when neither.
    Texture2D* getTextureForKey(const std::string& key) const;
    void removeTextureForKey(const std::string& key);
    void removeTexture(Texture2D* texture);
    void removeAllTextures();
    // Drops the textures only the cache still holds.
    void removeUnusedTextures();

    // Lets the loader finish the requests it has, then joins it. Decoded results are still
    // delivered by the per-frame callback; a later addImageAsync starts a new loader.
    void waitForQuit();

    // One line per texture with its size and memory, then a total line.
    std::string getCachedTextureInfo() const;

private:
    enum class Outcome;

    // A request with the image to decode into. Both threads see the image, one at a time;
    // it is made and released on the main thread, so the loader never creates or destroys
    // engine objects.
    struct Request
    {
        std::unique_ptr<AsyncStruct> request;
        Image* image = nullptr;
    };

    // The loader's answer to one request.
    struct ImageInfo
    {
        std::unique_ptr<AsyncStruct> request;
        Image* image = nullptr; // holds pixels only when the outcome is Decoded
        Outcome outcome;
        // The file as the loader found it before reading it: a file rewritten after the read
        // shows as changed at the next purge.
        FileStampedEntries::File read;
    };

    void loadImage();
    void decodeRequest(Request& next);
    bool isWaitingResult(const std::string& filename);
    bool isCached(const std::string& filename);
    void addImageAsyncCallBack(float dt);
    Texture2D* textureForResult(const ImageInfo& result);
    void storeTexture(const std::string& key, Texture2D* texture);
    void eraseTexture(std::unordered_map<std::string, Texture2D*>::iterator entry);
    // Drops the textures whose files changed, after a purge; main thread only.
    void dropChangedFiles();
    void scheduleDelivery();
    void unscheduleDelivery();
    void discardPendingWork();

    bool failedAsItIs(const std::string& fullPath) const;
    // Logs a picture that could not be had: one present but undecodable is remembered, so that
    // no spelling of it is decoded again until it changes. why is the reader's reason, if any.
    void noteFailure(const std::string& asked, const std::string& fullPath, const std::string& why);

    std::thread _loadingThread;
    std::deque<Request> _requestQueue;
    std::deque<std::unique_ptr<ImageInfo>> _resultQueue;
    // The answers waiting in the result queue, by file, so the loader's look is not a walk.
    std::unordered_map<std::string, int> _waitingResults;
    std::mutex _requestMutex;
    mutable std::mutex _resultMutex;
    // Guards the loader's wake-up: need quit and the note that requests came in.
    std::mutex _sleepMutex;
    std::condition_variable _sleepCondition;
    bool _needQuit = false;
    bool _wakeUp = false;
    int _asyncRefCount = 0;
    // Changed by the main thread under the mutex; the loader only looks names up, under it.
    std::unordered_map<std::string, Texture2D*> _textures;
    mutable std::mutex _texturesMutex;
    // Main thread only.
    FailedFiles _undecodable;
    // The files of the textures loaded from files; main thread only.
    FileStampedEntries _stamps;
    // Where the per-frame delivery is scheduled, retained while it is.
    Scheduler* _deliveryScheduler = nullptr;
};

} // namespace tesmo
