#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tesmo
{

class Node;

// The smallest power of two not below x, for x from 1 to 2^30; 0 for anything else (0, negative
// numbers, and numbers whose power of two would not fit).
int ccNextPOT(int x);

namespace utils
{

using CaptureCallback = std::function<void(bool succeeded, const std::string& outputFile)>;

// Saves the next finished frame to fileName (PNG when the name contains ".png", else JPEG; RGB without
// alpha) and then calls back with the result and the full path, from inside the renderer before the
// buffers are swapped. Each request gets its own render command, so two requests in one frame each
// write their file and call their own callback once.
void captureScreen(const CaptureCallback& afterCaptured, const std::string& fileName);
// As captureScreen, for a full path that the caller chose (a run's own screenshot): no folder rule.
void captureFrame(const CaptureCallback& afterCaptured, const std::string& outputFile);
// Reads the frame buffer now and saves it as captureScreen does.
void onCaptureScreen(const CaptureCallback& afterCaptured, const std::string& fileName);

// Saves what the GL view has drawn so far in this frame to outputFile, wherever it is (the caller
// decides what may be written); call it after drawing and before the frame is presented.
bool saveDrawnFrame(const std::string& outputFile);

// Whether path names a file strictly inside the writable or the caches folder once ".." and symbolic
// links are resolved; writes anywhere else are refused, as the device's sandbox refuses them.
bool isInsideWritableFolders(const std::string& path);

// Whether a file that a data file names (a sprite sheet's texture, an animation list's sheets, a
// font's pages, a model's materials) may be read. Such data comes with hot updates, so the name
// must be relative, and fullPath, what it resolved to, must lie strictly inside a search path (the
// resource roots) or the writable or caches folder once ".." is resolved; symbolic links inside
// those folders are followed as sprites follow them, except by a name that climbs with "..",
// which must also land inside once links are resolved.
bool isReferencedFileAllowed(const std::string& referencedName, const std::string& fullPath);
// Why isReferencedFileAllowed refuses such a name, for the reader's log line: "is not found" when a
// relative name resolved to no file (a file left out of the package, not a path problem), else
// "lies outside the resource folders".
const char* referencedFileRefusal(const std::string& referencedName, const std::string& fullPath);
// folder + name when isReferencedFileAllowed allows it (a model's texture or material library),
// else "" with the log line of vetReferencedFile, asked by "Model".
std::string resolveInsideReadableFolders(const std::string& folder, const std::string& name);
// The one log line of a name read from a file that is not loaded: "<askedBy>: "<name>" of
// "<file>" <reason>; it is not loaded" (without the "of" part when file is "").
void logUnloadedReference(const char* askedBy, const std::string& file, const std::string& name, const char* reason);
// The one check of a name read from file once its reader has resolved it to fullPath: whether
// isReferencedFileAllowed allows it; when not, the log line above with referencedFileRefusal's reason.
bool vetReferencedFile(const char* askedBy, const std::string& file, const std::string& name,
                       const std::string& fullPath);

// The full path of a name read from a file (a list's image, a font's page) taken beside that
// file's full path, when vetReferencedFile allows it; else "" with its log line.
std::string referencedFileBeside(const std::string& fileFullPath, const std::string& name, const char* askedBy);

// Every node that Node::enumerateChildren reports for the pattern, in the order
// reported; not retained.
std::vector<Node*> findChildren(const Node& node, const std::string& pattern);

} // namespace utils

} // namespace tesmo
