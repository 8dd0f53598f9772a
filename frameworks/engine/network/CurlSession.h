#pragma once

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tesmo::network
{

class CurlShare;

// How one transfer is made. The defaults suit a request of the game: both time-outs 60 s,
// redirects followed, TLS verified against the system's certificate store.
struct CurlOptions
{
    std::chrono::milliseconds connectTimeout{60000};
    std::chrono::milliseconds totalTimeout{60000};
    // For transfers of unbounded length (large downloads): no total time-out at all, only the
    // connect time-out and whatever low-speed limit the caller sets on the handle.
    bool noTotalTimeout = false;
    bool followRedirects = true;
    long maxRedirects = 10;
    // A longer body ends the transfer as failed, with bodyTooLarge set.
    size_t maxBodyBytes = 16 * 1024 * 1024;
    // A PEM file of authorities to trust instead of the system's store; empty for the store.
    // Verification itself is never switched off.
    std::string caBundlePath;
    // When set, body bytes go to the sink instead of CurlResponse::body (still counted against
    // maxBodyBytes); a false return ends the transfer as failed.
    std::function<bool(const char* data, size_t bytes)> bodySink;
    // Called from the transfer with the expected total (0 while unknown) and the bytes received.
    std::function<void(curl_off_t total, curl_off_t received)> progressObserver;
    // Connections, TLS sessions and names kept between the sessions given the same share.
    std::shared_ptr<CurlShare> share;
};

// What came back. An answer with any HTTP status counts as completed.
struct CurlResponse
{
    bool completed = false;
    CURLcode code = CURLE_OK;
    // The status of the last answer, also when the transfer failed after its status line; 0 when
    // none was read.
    long httpStatus = 0;
    // The answer's Content-Length, -1 when it gave none.
    int64_t contentLength = -1;
    std::string body;
    bool bodyTooLarge = false;
    // The raw header lines of the last answer (after redirects), without line ends.
    std::vector<std::string> headers;
    // Every header line of every answer (redirects and interim answers included), each with its
    // own line end, as received.
    std::string rawHeaders;
    // libcurl's reason for a failure.
    std::string error;
};

// One libcurl easy handle set up the engine's way: http and https only (an https request is
// redirected only to https), redirects, time-outs, certificate and host-name checks, no
// signals, bounded body and headers. The HTTP users (the device utilities, push polling, the
// HTTP client) build on it and may set further options on the handle. A session is used by
// one thread at a time; sessions on different threads are independent.
class CurlSession
{
public:
    // Null, logged, for a URL that is not http or https or when libcurl fails.
    static std::unique_ptr<CurlSession> create(const std::string& url, const CurlOptions& options = {});

    ~CurlSession();
    CurlSession(const CurlSession&) = delete;
    CurlSession& operator=(const CurlSession&) = delete;

    // Asks with HEAD: headers only.
    void useHead();
    // POSTs a copy of the bytes.
    void usePost(const std::string& body);
    // One request header line, "Name: value".
    void addHeader(const std::string& line);
    // Sends the method instead of GET or POST (PUT, DELETE).
    void useMethod(const char* method);
    // The transfer ends, as failed with CURLE_ABORTED_BY_CALLBACK, soon after the flag turns
    // true; the flag must outlive perform.
    void setCancelFlag(const std::atomic<bool>* flag) { _cancel = flag; }

    // For options the session does not cover.
    CURL* handle() const { return _handle; }

    // Runs the transfer to its end, blocking the calling thread.
    CurlResponse perform();

private:
    CurlSession(CURL* handle, const CurlOptions& options);

    bool configure(const std::string& url);

    static size_t onBody(char* data, size_t size, size_t count, void* session);
    static size_t onHeader(char* data, size_t size, size_t count, void* session);
    static int onProgress(void* session, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

    CURL* _handle = nullptr;
    curl_slist* _headers = nullptr;
    CurlOptions _options;
    const std::atomic<bool>* _cancel = nullptr;
    CurlResponse* _response = nullptr; // the one being filled by perform
    size_t _headerBytes = 0;
    size_t _bodyBytes = 0;
    char _errorBuffer[CURL_ERROR_SIZE] = {};
};

} // namespace tesmo::network
