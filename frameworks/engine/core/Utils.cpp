#include "core/Utils.h"

#include "core/Director.h"
#include "core/Log.h"
#include "core/Node.h"
#include "core/Scheduler.h"
#include "platform/FileUtils.h"
#include "platform/Image.h"
#include "platform/ios/GLView.h"
#include "renderer/CustomCommand.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <list>
#include <new>
#include <system_error>
#include <vector>

namespace tesmo
{

int ccNextPOT(int x)
{
    constexpr int kLargestPowerOfTwo = 1 << 30;
    if (x <= 0 || x > kLargestPowerOfTwo)
    {
        return 0;
    }
    // Smear the highest set bit of x - 1 into every lower bit, then step to the next power.
    std::uint32_t value = static_cast<std::uint32_t>(x) - 1;
    value |= value >> 1;
    value |= value >> 2;
    value |= value >> 4;
    value |= value >> 8;
    value |= value >> 16;
    return static_cast<int>(value + 1);
}

namespace utils
{

namespace
{

namespace fs = std::filesystem;

// One queued capture. The renderer keeps a pointer to the command until the end of
// the frame, so a request lives in a node-stable list and is dropped only after it ran.
struct CaptureRequest
{
    CustomCommand command;
    std::function<void(bool frameDrawn)> work;
    bool finished = false;
};

std::list<CaptureRequest>& captureRequests()
{
    static std::list<CaptureRequest> requests;
    return requests;
}

void dropFinishedCaptures()
{
    captureRequests().remove_if([](const CaptureRequest& request) { return request.finished; });
}

// Runs work(true) from a render command drawn after everything else in the next frame, or
// work(false) at once when there is no renderer to draw one.
void queueFrameCapture(std::function<void(bool frameDrawn)> work)
{
    Renderer* renderer = Director::getInstance()->getRenderer();
    if (renderer == nullptr)
    {
        log("captureScreen: no renderer");
        work(false);
        return;
    }
    if (renderer->isRendering())
    {
        // The renderer drops what is queued while it draws: ask again on the next frame.
        Director::getInstance()->getScheduler()->performFunctionInMainThread(
            [work = std::move(work)]() mutable { queueFrameCapture(std::move(work)); });
        return;
    }
    dropFinishedCaptures();
    CaptureRequest& request = captureRequests().emplace_back();
    request.work = std::move(work);
    request.command.init(std::numeric_limits<float>::max());
    request.command.func = [&request]
    {
        if (request.finished)
            return;
        request.finished = true;
        request.work(true);
    };
    renderer->addCommand(&request.command);
}

std::string captureOutputPath(const std::string& fileName)
{
    FileUtils* files = FileUtils::getInstance();
    return files->isAbsolutePath(fileName) ? fileName : files->getWritablePath() + fileName;
}

// How a folder is compared with a path: with its symbolic links resolved, or as written.
enum class FolderForm
{
    Resolved,
    Written,
};

bool isStrictlyInside(const fs::path& path, const std::string& folder, FolderForm form = FolderForm::Resolved)
{
    if (folder.empty())
        return false;
    std::error_code error;
    const fs::path root = form == FolderForm::Resolved ? fs::weakly_canonical(fs::path(folder), error)
                                                       : fs::absolute(fs::path(folder), error).lexically_normal();
    // A folder at the root of the file system would open every file to writing.
    if (error || root.empty() || root == root.root_path())
        return false;
    auto rootPart = root.begin();
    auto pathPart = path.begin();
    for (; rootPart != root.end(); ++rootPart, ++pathPart)
    {
        // The trailing "/" of a folder name leaves an empty last part.
        if (rootPart->empty())
            break;
        if (pathPart == path.end() || *pathPart != *rootPart)
            return false;
    }
    for (; pathPart != path.end(); ++pathPart)
    {
        if (!pathPart->empty())
            return true;
    }
    return false;
}

// A side of the frame in whole pixels, or 0 when it is not one GL renders.
int frameSide(float side)
{
    if (!std::isfinite(side) || side < 1.0f || side > static_cast<float>(GLViewProtocol::largestFrameSide()))
        return 0;
    return static_cast<int>(side);
}

// RGBA rows of the frame buffer, top row first; empty when the size is unusable or the memory to
// hold it cannot be had.
std::vector<unsigned char> readFrameTopDown(int width, int height)
{
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    if (width <= 0 || height <= 0 || rowBytes / 4 != static_cast<size_t>(width) ||
        static_cast<size_t>(height) > std::numeric_limits<size_t>::max() / rowBytes)
    {
        return {};
    }
    std::vector<unsigned char> bottomUp;
    std::vector<unsigned char> topDown;
    try
    {
        bottomUp.resize(rowBytes * static_cast<size_t>(height));
        topDown.resize(bottomUp.size());
    }
    catch (const std::bad_alloc&)
    {
        return {};
    }
    GL::preparePixelPack(1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());

    for (size_t row = 0; row < static_cast<size_t>(height); ++row)
    {
        const size_t sourceRow = static_cast<size_t>(height) - 1 - row;
        std::memcpy(topDown.data() + row * rowBytes, bottomUp.data() + sourceRow * rowBytes, rowBytes);
    }
    return topDown;
}

} // namespace

bool saveDrawnFrame(const std::string& outputFile)
{
    GLView* view = Director::getInstance()->getOpenGLView();
    if (view == nullptr)
    {
        log("captureScreen: no GL view to read");
        return false;
    }
    const Size& frameSize = view->getFrameSize();
    const int width = frameSide(frameSize.width);
    const int height = frameSide(frameSize.height);
    const std::vector<unsigned char> pixels = readFrameTopDown(width, height);
    if (pixels.empty())
    {
        log("captureScreen: the frame of %g x %g cannot be read", static_cast<double>(frameSize.width),
            static_cast<double>(frameSize.height));
        return false;
    }
    // The image copies the pixels and its file form converts them: both may find no memory.
    Image* image = nullptr;
    bool saved = false;
    try
    {
        image = new Image();
        saved = image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), width, height, 8, false) &&
                image->saveToFile(outputFile, true);
    }
    catch (const std::bad_alloc&)
    {
        log("captureScreen: no memory to save the frame of %d x %d", width, height);
    }
    if (image != nullptr)
        image->release();
    return saved;
}

bool isInsideWritableFolders(const std::string& path)
{
    // A zero byte would cut the name the system sees short of the one that was checked.
    if (path.empty() || path.find('\0') != std::string::npos)
        return false;
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(fs::path(path), error);
    if (error)
        return false;
    FileUtils* files = FileUtils::getInstance();
    return isStrictlyInside(resolved, files->getWritablePath()) ||
           isStrictlyInside(resolved, files->getCachesPath());
}

namespace
{

bool isInsideReadableFolders(const fs::path& path, FolderForm form)
{
    FileUtils* files = FileUtils::getInstance();
    for (const std::string& root : files->getSearchPaths())
    {
        if (isStrictlyInside(path, root, form))
            return true;
    }
    return isStrictlyInside(path, files->getWritablePath(), form) ||
           isStrictlyInside(path, files->getCachesPath(), form);
}

bool climbs(const std::string& name)
{
    const fs::path path(name);
    return std::any_of(path.begin(), path.end(), [](const fs::path& part) { return part == ".."; });
}

} // namespace

bool isReferencedFileAllowed(const std::string& referencedName, const std::string& fullPath)
{
    if (referencedName.empty() || fs::path(referencedName).is_absolute() || fullPath.empty() ||
        !fs::path(fullPath).is_absolute())
        return false;
    // Links inside the resource folders come with the package (hot updates never write links),
    // so a name is judged by where it is written to lie, as a sprite's image loads through them.
    // A name that climbs with ".." must also land inside once links are resolved: it must not
    // leave through a link.
    if (!isInsideReadableFolders(fs::path(fullPath).lexically_normal(), FolderForm::Written))
        return false;
    if (!climbs(referencedName))
        return true;
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(fs::path(fullPath), error);
    return !error && isInsideReadableFolders(resolved, FolderForm::Resolved);
}

const char* referencedFileRefusal(const std::string& referencedName, const std::string& fullPath)
{
    if (fs::path(referencedName).is_absolute())
        return "lies outside the resource folders";
    // A name found nowhere keeps its relative form; one that resolved but is missing may still
    // lie outside, and then that is the fault to report. A name climbing through a link is missing
    // only if it is missing both as written and as the link leads.
    const fs::path path(fullPath);
    const fs::path written = path.lexically_normal();
    std::error_code error;
    const bool missingInside = !fs::exists(path, error) && !fs::exists(written, error) &&
                               isInsideReadableFolders(written, FolderForm::Written);
    return !path.is_absolute() || missingInside ? "is not found" : "lies outside the resource folders";
}

std::string resolveInsideReadableFolders(const std::string& folder, const std::string& name)
{
    std::string path = folder + name;
    return vetReferencedFile("Model", folder, name, path) ? path : std::string();
}

std::string referencedFileBeside(const std::string& fileFullPath, const std::string& name, const char* askedBy)
{
    std::string path = FileUtils::getInstance()->fullPathFromRelativeFile(name, fileFullPath);
    return vetReferencedFile(askedBy, fileFullPath, name, path) ? path : std::string();
}

bool vetReferencedFile(const char* askedBy, const std::string& file, const std::string& name,
                       const std::string& fullPath)
{
    if (isReferencedFileAllowed(name, fullPath))
        return true;
    logUnloadedReference(askedBy, file, name, referencedFileRefusal(name, fullPath));
    return false;
}

void logUnloadedReference(const char* askedBy, const std::string& file, const std::string& name, const char* reason)
{
    if (file.empty())
        log("%s: \"%s\" %s; it is not loaded", askedBy, name.c_str(), reason);
    else
        log("%s: \"%s\" of \"%s\" %s; it is not loaded", askedBy, name.c_str(), file.c_str(), reason);
}

void onCaptureScreen(const CaptureCallback& afterCaptured, const std::string& fileName)
{
    const std::string outputFile = captureOutputPath(fileName);
    bool succeeded = false;
    if (isInsideWritableFolders(outputFile))
        succeeded = saveDrawnFrame(outputFile);
    else
        log("captureScreen: \"%s\" is outside the writable folders; nothing written", outputFile.c_str());
    if (afterCaptured)
        afterCaptured(succeeded, outputFile);
}

void captureScreen(const CaptureCallback& afterCaptured, const std::string& fileName)
{
    queueFrameCapture(
        [afterCaptured, fileName](bool frameDrawn)
        {
            if (frameDrawn)
                onCaptureScreen(afterCaptured, fileName);
            else if (afterCaptured)
                afterCaptured(false, captureOutputPath(fileName));
        });
}

void captureFrame(const CaptureCallback& afterCaptured, const std::string& outputFile)
{
    queueFrameCapture(
        [afterCaptured, outputFile](bool frameDrawn)
        {
            const bool saved = frameDrawn && saveDrawnFrame(outputFile);
            if (afterCaptured)
                afterCaptured(saved, outputFile);
        });
}

std::vector<Node*> findChildren(const Node& node, const std::string& pattern)
{
    std::vector<Node*> found;
    node.enumerateChildren(pattern,
                           [&found](Node* child)
                           {
                               found.push_back(child);
                               return false;
                           });
    return found;
}

} // namespace utils

} // namespace tesmo
