#pragma once

#include "network/CurlSession.h"
#include "platform/linux/NativeValue.h"

#include <cstdint>
#include <functional>
#include <string>

// Small device services for scripts, called through LuaObjcBridge with named keys: the network
// state, a remote file's size, opening a web address, clearing the download folder and reading
// the clipboard. Main thread only.
class AppUtils
{
public:
    using Arguments = tesmo::platform::NativeDictionary;
    // Opens an escaped URL; true when an opener started.
    using UrlOpenerFunction = std::function<bool(const std::string& url)>;

    // Registers the script-facing class methods under "AppUtils".
    static void registerNativeClass();

    // 1 when the device is on a network, else 0 (NetworkState; never a name lookup).
    static int getNetState();
    // The Content-Length of a HEAD answer for "url": -1 when the answer has none, 0 when no
    // answer arrives (an unreachable or silent server, a TLS certificate that does not verify, a
    // URL that is not http or https). Blocks the calling thread for at most the time-outs.
    static int64_t getRemoteFileSize(const Arguments& arguments);
    // Escapes what a URL may not hold in "url" and asks the opener to open it; only http and
    // https addresses are opened, anything else logs one line.
    static void openUrl(const Arguments& arguments);
    // Removes the download folder "<writable path>tmpdir" with everything in it, never following
    // a symbolic link; a missing folder or a failure is ignored.
    static void deleteTmpDir();
    // The clipboard's text, or nil when it holds none.
    static tesmo::platform::NativeValue getClipText();
    static void callUpdate(const Arguments& arguments);

    // The download folder (the same one the download-directory script functions use).
    static std::string getTmpDirPath();

    // How getRemoteFileSize fetches: time-outs (60 s by default) and trusted authorities.
    static void setRemoteFileSizeOptions(const tesmo::network::CurlOptions& options);
    // The opener openUrl hands the escaped URL to; null puts UrlOpener::open back.
    static void setUrlOpener(UrlOpenerFunction opener);
};
