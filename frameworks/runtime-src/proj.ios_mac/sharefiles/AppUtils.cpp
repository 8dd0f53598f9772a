/*
 * Offers device services to scripts by registering class methods whose results are wrapped as
 * NativeValue. The fetch options and the URL opener sit in function-local statics: the setters
 * replace them and later calls read them. Both web calls take their address from the "url" key,
 * but only openUrl escapes it first.
 */
#include "proj.ios_mac/sharefiles/AppUtils.h"

#include "network/CurlSession.h"
#include "network/UrlEscaping.h"
#include "platform/FileUtils.h"
#include "platform/linux/Clipboard.h"
#include "platform/linux/DirectoryRemoval.h"
#include "platform/linux/NativeClassRegistry.h"
#include "platform/linux/NetworkState.h"
#include "platform/linux/UrlOpener.h"
#include "proj.ios_mac/sharefiles/BridgeArguments.h"

using namespace tesmo::platform;

namespace
{

constexpr const char* kClassName = "AppUtils";
constexpr const char* kTmpDirName = "tmpdir";

// Created on first use and returned by reference, so the setter writes to the very object that the
// next fetch reads.
tesmo::network::CurlOptions& remoteFileSizeOptions()
{
    static tesmo::network::CurlOptions options;
    return options;
}

AppUtils::UrlOpenerFunction& installedOpener()
{
    static AppUtils::UrlOpenerFunction opener;
    return opener;
}

// For methods that take a dictionary: the pointer is dereferenced unchecked, so the selector must
// be one for which the bridge supplies arguments.
void addVoid(const char* selector, void (*method)(const AppUtils::Arguments&))
{
    NativeClassRegistry::getInstance().addClassMethod(kClassName, selector, NativeType::Void,
                                                      [method](const NativeDictionary* arguments)
                                                      {
                                                          method(*arguments);
                                                          return NativeValue();
                                                      });
}

} // namespace

void AppUtils::registerNativeClass()
{
    NativeClassRegistry& registry = NativeClassRegistry::getInstance();
    registry.addClassMethod(kClassName, "getNetState", NativeType::Int,
                            [](const NativeDictionary*) { return NativeValue::integer(getNetState()); });
    registry.addClassMethod(kClassName, "getRemoteFileSize:", NativeType::LongLong,
                            [](const NativeDictionary* arguments)
                            { return NativeValue::longLong(getRemoteFileSize(*arguments)); });
    // A trailing colon in the selector marks a method with a dictionary argument; the others
    // ignore the pointer they receive.
    addVoid("openUrl:", openUrl);
    registry.addClassMethod(kClassName, "deleteTmpDir", NativeType::Void,
                            [](const NativeDictionary*)
                            {
                                deleteTmpDir();
                                return NativeValue();
                            });
    registry.addClassMethod(kClassName, "getClipText", NativeType::Object,
                            [](const NativeDictionary*) { return getClipText(); });
    addVoid("callUpdate:", callUpdate);
}

int AppUtils::getNetState()
{
    return NetworkState::current();
}

int64_t AppUtils::getRemoteFileSize(const Arguments& arguments)
{
    const std::unique_ptr<tesmo::network::CurlSession> session =
        tesmo::network::CurlSession::create(BridgeArguments::text(arguments, "url"), remoteFileSizeOptions());
    // No session could be made for this URL, which reads the same as a failed transfer: 0.
    if (session == nullptr)
        return 0;
    // Asks for the headers alone, so the size is learned without fetching the body.
    session->useHead();
    const tesmo::network::CurlResponse response = session->perform();
    return response.completed ? response.contentLength : 0;
}

void AppUtils::openUrl(const Arguments& arguments)
{
    // Escaped before the opener is chosen, so an installed opener and UrlOpener receive the same
    // text. Their result is not reported to the script.
    const std::string url = tesmo::network::escapeUrlText(BridgeArguments::text(arguments, "url"));
    const UrlOpenerFunction& opener = installedOpener();
    if (opener)
        opener(url);
    else
        UrlOpener::open(url);
}

void AppUtils::deleteTmpDir()
{
    tesmo::DirectoryRemoval::removeTree(getTmpDirPath());
}

NativeValue AppUtils::getClipText()
{
    std::string text = Clipboard::getText();
    // An empty text becomes a null value, so scripts test for nil instead of comparing with "".
    return text.empty() ? NativeValue() : NativeValue::string(std::move(text));
}

void AppUtils::callUpdate(const Arguments&) {}

// Joined without a separator, so the writable path has to end in a slash: "/data/" gives
// "/data/tmpdir". deleteTmpDir removes whatever this returns.
std::string AppUtils::getTmpDirPath()
{
    return tesmo::FileUtils::getInstance()->getWritablePath() + kTmpDirName;
}

// Copies the whole set, so options left at their defaults replace earlier settings too.
void AppUtils::setRemoteFileSizeOptions(const tesmo::network::CurlOptions& options)
{
    remoteFileSizeOptions() = options;
}

void AppUtils::setUrlOpener(UrlOpenerFunction opener)
{
    installedOpener() = std::move(opener);
}
