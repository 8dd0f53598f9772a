#pragma once

#include <curl/curl.h>

#include <array>
#include <memory>
#include <mutex>

namespace tesmo::network
{

// What the sessions of one owner share: kept-alive connections, TLS sessions and looked-up
// names, so that a request to a server asked before reuses its connection or at least resumes
// its TLS session. The share locks itself, but connections may be shared only by sessions that
// run one at a time (a worker's).
class CurlShare
{
public:
    // Null, logged, when libcurl cannot make one: sessions then go without.
    static std::shared_ptr<CurlShare> create();

    ~CurlShare();
    CurlShare(const CurlShare&) = delete;
    CurlShare& operator=(const CurlShare&) = delete;

    CURLSH* handle() const { return _handle; }

private:
    CurlShare() = default;

    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* share);
    static void unlock(CURL*, curl_lock_data data, void* share);
    std::mutex& mutexFor(curl_lock_data data);

    CURLSH* _handle = nullptr;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> _mutexes;
};

} // namespace tesmo::network
