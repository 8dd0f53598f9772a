/*
 * Lets several libcurl handles use common connections, TLS sessions and DNS results. create sets
 * up the share and its lock callbacks; libcurl then calls lock and unlock around its use of the
 * shared data, from whichever thread runs a transfer.
 */
#include "network/CurlShare.h"

#include "core/Log.h"
#include "network/CurlSetup.h"

namespace tesmo::network
{

std::shared_ptr<CurlShare> CurlShare::create()
{
    if (!CurlSetup::ensureGlobalInit())
        return nullptr;
    std::shared_ptr<CurlShare> share(new CurlShare());
    share->_handle = curl_share_init();
    bool ok = share->_handle != nullptr;
    ok = ok && curl_share_setopt(share->_handle, CURLSHOPT_LOCKFUNC, &CurlShare::lock) == CURLSHE_OK;
    ok = ok && curl_share_setopt(share->_handle, CURLSHOPT_UNLOCKFUNC, &CurlShare::unlock) == CURLSHE_OK;
    // Gives the callbacks the object whose mutexes they use, as a plain pointer that adds no
    // ownership.
    ok = ok && curl_share_setopt(share->_handle, CURLSHOPT_USERDATA, share.get()) == CURLSHE_OK;
    for (const curl_lock_data data : {CURL_LOCK_DATA_CONNECT, CURL_LOCK_DATA_SSL_SESSION, CURL_LOCK_DATA_DNS})
        ok = ok && curl_share_setopt(share->_handle, CURLSHOPT_SHARE, data) == CURLSHE_OK;
    if (!ok)
    {
        // Returning drops the last reference, so the destructor cleans up a partly configured
        // handle.
        log("Cannot make a libcurl share: every request makes its own connection");
        return nullptr;
    }
    return share;
}

CurlShare::~CurlShare()
{
    if (_handle != nullptr)
        curl_share_cleanup(_handle);
}

std::mutex& CurlShare::mutexFor(curl_lock_data data)
{
    const auto index = static_cast<size_t>(data);
    // An index beyond the array falls back to mutex 0, and lock and unlock agree because both
    // choose here.
    return _mutexes[index < _mutexes.size() ? index : 0];
}

void CurlShare::lock(CURL*, curl_lock_data data, curl_lock_access, void* share)
{
    static_cast<CurlShare*>(share)->mutexFor(data).lock();
}

void CurlShare::unlock(CURL*, curl_lock_data data, void* share)
{
    static_cast<CurlShare*>(share)->mutexFor(data).unlock();
}

} // namespace tesmo::network
