/*
 * Runs HTTP transfers on one libcurl easy handle and gathers each answer into a CurlResponse.
 * create checks the URL, starts libcurl and applies the options through configure; the request can
 * then be adjusted before perform blocks on it. During perform libcurl calls onBody, onHeader and
 * onProgress with the session as their user pointer, and the first two fill the response that
 * _response points to. perform resets the byte counters and the error text, while the request
 * headers and options stay for a later run.
 */
#include "network/CurlSession.h"

#include "core/Log.h"
#include "network/CurlSetup.h"
#include "network/CurlShare.h"
#include "network/LoggedUrl.h"

#include <algorithm>
#include <limits>

namespace tesmo::network
{

namespace
{

constexpr size_t kMaxHeaderBytes = 64 * 1024;

long clampedMilliseconds(std::chrono::milliseconds duration)
{
    // 0 would mean "no time-out" to libcurl: the shortest time-out is 1 ms.
    const auto count = duration.count();
    return static_cast<long>(
        std::clamp<decltype(duration.count())>(count, 1, std::numeric_limits<long>::max()));
}

bool multiplyFits(size_t size, size_t count, size_t& bytes)
{
    return !__builtin_mul_overflow(size, count, &bytes);
}

} // namespace

std::unique_ptr<CurlSession> CurlSession::create(const std::string& url, const CurlOptions& options)
{
    if (!CurlSetup::isHttpUrl(url))
    {
        log("Only http and https URLs are fetched; not \"%s\"", loggableUrl(url).c_str());
        return nullptr;
    }
    // Must come before curl_easy_init, which would otherwise start libcurl by itself, outside the
    // once-only guard.
    if (!CurlSetup::ensureGlobalInit())
        return nullptr;
    CURL* handle = curl_easy_init();
    if (handle == nullptr)
    {
        log("Cannot make a libcurl handle");
        return nullptr;
    }
    // From here the session owns the handle, so a failed configure releases it through the
    // destructor.
    std::unique_ptr<CurlSession> session(new CurlSession(handle, options));
    if (!session->configure(url))
    {
        log("Cannot set up a request for \"%s\"", loggableUrl(url).c_str());
        return nullptr;
    }
    return session;
}

CurlSession::CurlSession(CURL* handle, const CurlOptions& options) : _handle(handle), _options(options) {}

// The handle goes first because it still refers to the header list, which libcurl does not copy.
// The share in _options is released after this body, so it outlives the handle that uses it.
CurlSession::~CurlSession()
{
    curl_easy_cleanup(_handle);
    curl_slist_free_all(_headers);
}

bool CurlSession::configure(const std::string& url)
{
    // Limits redirects by the starting scheme: an https request may not be led to plain http,
    // while an http request may move to either.
    const char* protocols = CurlSetup::isHttpsUrl(url) ? "https" : "http,https";
    // After the first option that fails, ok stays false and the rest are skipped, so create gives
    // up on a half-configured handle.
    bool ok = curl_easy_setopt(_handle, CURLOPT_URL, url.c_str()) == CURLE_OK;
    ok = ok && curl_easy_setopt(_handle, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
    ok = ok && curl_easy_setopt(_handle, CURLOPT_REDIR_PROTOCOLS_STR, protocols) == CURLE_OK;
    // Without this libcurl may use signals for name-lookup time-outs, which does not work in a
    // program with several threads.
    ok = ok && curl_easy_setopt(_handle, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    ok = ok &&
         curl_easy_setopt(_handle, CURLOPT_FOLLOWLOCATION, _options.followRedirects ? 1L : 0L) == CURLE_OK;
    ok = ok && curl_easy_setopt(_handle, CURLOPT_MAXREDIRS, _options.maxRedirects) == CURLE_OK;
    ok = ok && curl_easy_setopt(_handle, CURLOPT_CONNECTTIMEOUT_MS,
                                clampedMilliseconds(_options.connectTimeout)) == CURLE_OK;
    const long totalTimeout = _options.noTotalTimeout ? 0L : clampedMilliseconds(_options.totalTimeout);
    ok = ok && curl_easy_setopt(_handle, CURLOPT_TIMEOUT_MS, totalTimeout) == CURLE_OK;
    ok = ok && curl_easy_setopt(_handle, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(_handle, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK;
    if (_options.share != nullptr)
        ok = ok && curl_easy_setopt(_handle, CURLOPT_SHARE, _options.share->handle()) == CURLE_OK;
    if (!_options.caBundlePath.empty())
        ok = ok && curl_easy_setopt(_handle, CURLOPT_CAINFO, _options.caBundlePath.c_str()) == CURLE_OK;
    // libcurl keeps this address and the session pointers below rather than copies, so the object
    // must stay where it is for as long as the handle lives.
    ok = ok && curl_easy_setopt(_handle, CURLOPT_ERRORBUFFER, _errorBuffer) == CURLE_OK;
    ok = ok && curl_easy_setopt(_handle, CURLOPT_WRITEFUNCTION, &CurlSession::onBody) == CURLE_OK;
    ok = ok && curl_easy_setopt(_handle, CURLOPT_WRITEDATA, this) == CURLE_OK;
    ok = ok && curl_easy_setopt(_handle, CURLOPT_HEADERFUNCTION, &CurlSession::onHeader) == CURLE_OK;
    ok = ok && curl_easy_setopt(_handle, CURLOPT_HEADERDATA, this) == CURLE_OK;
    ok = ok && curl_easy_setopt(_handle, CURLOPT_XFERINFOFUNCTION, &CurlSession::onProgress) == CURLE_OK;
    ok = ok && curl_easy_setopt(_handle, CURLOPT_XFERINFODATA, this) == CURLE_OK;
    // Progress calls are off by default in libcurl; without this line neither the observer nor the
    // cancel flag would have any effect.
    ok = ok && curl_easy_setopt(_handle, CURLOPT_NOPROGRESS, 0L) == CURLE_OK;
    return ok;
}

void CurlSession::useHead()
{
    curl_easy_setopt(_handle, CURLOPT_NOBODY, 1L);
}

void CurlSession::usePost(const std::string& body)
{
    // The size must be set before the body: COPYPOSTFIELDS copies that many bytes at once, and
    // without a size it would stop at the first zero byte.
    curl_easy_setopt(_handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(_handle, CURLOPT_COPYPOSTFIELDS, body.c_str());
}

void CurlSession::useMethod(const char* method)
{
    // Replaces just the method word. The kind of transfer stays, so usePost followed by "PUT"
    // sends the body with PUT.
    curl_easy_setopt(_handle, CURLOPT_CUSTOMREQUEST, method);
}

void CurlSession::addHeader(const std::string& line)
{
    // On failure the append returns null and leaves the old list intact, so _headers is replaced
    // after the check and the earlier lines are kept.
    curl_slist* extended = curl_slist_append(_headers, line.c_str());
    if (extended == nullptr)
    {
        log("Cannot add a request header");
        return;
    }
    _headers = extended;
    curl_easy_setopt(_handle, CURLOPT_HTTPHEADER, _headers);
}

CurlResponse CurlSession::perform()
{
    CurlResponse response;
    // Points at a local object, so it is set just for the transfer; a callback that finds it null
    // refuses the data.
    _response = &response;
    _headerBytes = 0;
    _bodyBytes = 0;
    _errorBuffer[0] = '\0';
    response.code = curl_easy_perform(_handle);
    _response = nullptr;

    response.completed = response.code == CURLE_OK;
    curl_easy_getinfo(_handle, CURLINFO_RESPONSE_CODE, &response.httpStatus);
    if (!response.completed)
    {
        // libcurl does not fill the buffer for every failure, so the general text for the code
        // stands in when it is empty.
        response.error = _errorBuffer[0] != '\0' ? _errorBuffer : curl_easy_strerror(response.code);
        return response;
    }
    curl_off_t length = -1;
    if (curl_easy_getinfo(_handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK)
        response.contentLength = length;
    return response;
}

size_t CurlSession::onBody(char* data, size_t size, size_t count, void* session)
{
    auto* self = static_cast<CurlSession*>(session);
    size_t bytes = 0;
    if (self->_response == nullptr || !multiplyFits(size, count, bytes))
        return 0;
    const size_t limit = self->_options.maxBodyBytes;
    // Compares with the room left, which cannot wrap as a sum could. With a limit of 16777216 and
    // 16777000 bytes received, 216 remain: a chunk of 216 passes and one of 217 ends the transfer.
    if (bytes > limit - std::min(self->_bodyBytes, limit))
    {
        self->_response->bodyTooLarge = true;
        return 0; // ends the transfer as a write error
    }
    self->_bodyBytes += bytes;
    if (self->_options.bodySink)
        return self->_options.bodySink(data, bytes) ? bytes : 0;
    self->_response->body.append(data, bytes);
    return bytes;
}

size_t CurlSession::onHeader(char* data, size_t size, size_t count, void* session)
{
    auto* self = static_cast<CurlSession*>(session);
    size_t bytes = 0;
    if (self->_response == nullptr || !multiplyFits(size, count, bytes))
        return 0;
    // The allowance of 65536 bytes covers all answers of one perform together, so a long chain of
    // redirects uses it up too. Returning 0 makes libcurl fail the transfer.
    if (bytes > kMaxHeaderBytes - std::min(self->_headerBytes, kMaxHeaderBytes))
        return 0;
    self->_headerBytes += bytes;
    self->_response->rawHeaders.append(data, bytes);
    std::string line(data, bytes);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    // A status line starts the headers of a new answer (after a redirect or a 100).
    if (line.rfind("HTTP/", 0) == 0)
        self->_response->headers.clear();
    // The blank line that ends a header block is empty after trimming and is left out here, though
    // rawHeaders keeps it.
    if (!line.empty())
        self->_response->headers.push_back(std::move(line));
    return bytes;
}

int CurlSession::onProgress(void* session, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t)
{
    const auto* self = static_cast<const CurlSession*>(session);
    if (self->_options.progressObserver)
        self->_options.progressObserver(total, received);
    // A result other than 0 makes libcurl abort. The observer is called first, so it also hears
    // the call that cancels.
    return self->_cancel != nullptr && self->_cancel->load() ? 1 : 0;
}

} // namespace tesmo::network
