#include "network/CurlLibrary.h"

// The definitions below stand for libcurl's own; its type-checking macros would rename them.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <cstdarg>

namespace tesmo::network
{

platform::LazyLibrary& CurlLibrary::library()
{
    static platform::LazyLibrary curl(kFileName);
    return curl;
}

} // namespace tesmo::network

// The libcurl functions the engine calls. Each looks its target up on its first call; without the
// library each answers as libcurl does when it cannot start (CURLE_FAILED_INIT, no handle, no list).
#define TESMO_CURL_TARGET(name, type) TESMO_LAZY_TARGET(tesmo::network::CurlLibrary::library(), name, type)

// libcurl's own definitions end their fixed parameters with these int-sized enumerations too, which
// promote to themselves; clang warns of enumerations before "..." in general.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wvarargs"
#endif

extern "C" {

CURLcode curl_global_init(long flags)
{
    TESMO_CURL_TARGET(curl_global_init, CURLcode (*)(long));
    return target != nullptr ? target(flags) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init(void)
{
    TESMO_CURL_TARGET(curl_easy_init, CURL* (*)());
    return target != nullptr ? target() : nullptr;
}

void curl_easy_cleanup(CURL* handle)
{
    TESMO_CURL_TARGET(curl_easy_cleanup, void (*)(CURL*));
    if (target != nullptr)
        target(handle);
}

CURLcode curl_easy_perform(CURL* handle)
{
    TESMO_CURL_TARGET(curl_easy_perform, CURLcode (*)(CURL*));
    return target != nullptr ? target(handle) : CURLE_FAILED_INIT;
}

const char* curl_easy_strerror(CURLcode code)
{
    TESMO_CURL_TARGET(curl_easy_strerror, const char* (*)(CURLcode));
    return target != nullptr ? target(code) : "libcurl is not available";
}

// One value follows the option, of the kind its number range gives.
CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...)
{
    TESMO_CURL_TARGET(curl_easy_setopt, CURLcode (*)(CURL*, CURLoption, ...));
    if (target == nullptr)
        return CURLE_FAILED_INIT;
    va_list values;
    va_start(values, option);
    CURLcode result = CURLE_OK;
    if (option < CURLOPTTYPE_OBJECTPOINT)
        result = target(handle, option, va_arg(values, long));
    else if (option < CURLOPTTYPE_OFF_T)
        result = target(handle, option, va_arg(values, void*));
    else if (option < CURLOPTTYPE_BLOB)
        result = target(handle, option, va_arg(values, curl_off_t));
    else
        result = target(handle, option, va_arg(values, void*));
    va_end(values);
    return result;
}

// Every query writes through one pointer.
CURLcode curl_easy_getinfo(CURL* handle, CURLINFO info, ...)
{
    TESMO_CURL_TARGET(curl_easy_getinfo, CURLcode (*)(CURL*, CURLINFO, ...));
    if (target == nullptr)
        return CURLE_FAILED_INIT;
    va_list values;
    va_start(values, info);
    void* destination = va_arg(values, void*);
    va_end(values);
    return target(handle, info, destination);
}

curl_slist* curl_slist_append(curl_slist* list, const char* text)
{
    TESMO_CURL_TARGET(curl_slist_append, curl_slist* (*)(curl_slist*, const char*));
    return target != nullptr ? target(list, text) : nullptr;
}

void curl_slist_free_all(curl_slist* list)
{
    TESMO_CURL_TARGET(curl_slist_free_all, void (*)(curl_slist*));
    if (target != nullptr)
        target(list);
}

CURLSH* curl_share_init(void)
{
    TESMO_CURL_TARGET(curl_share_init, CURLSH* (*)());
    return target != nullptr ? target() : nullptr;
}

CURLSHcode curl_share_cleanup(CURLSH* share)
{
    TESMO_CURL_TARGET(curl_share_cleanup, CURLSHcode (*)(CURLSH*));
    return target != nullptr ? target(share) : CURLSHE_NOT_BUILT_IN;
}

// Sharing and unsharing take the data kind as an int; the others a pointer.
CURLSHcode curl_share_setopt(CURLSH* share, CURLSHoption option, ...)
{
    TESMO_CURL_TARGET(curl_share_setopt, CURLSHcode (*)(CURLSH*, CURLSHoption, ...));
    if (target == nullptr)
        return CURLSHE_NOT_BUILT_IN;
    va_list values;
    va_start(values, option);
    CURLSHcode result = CURLSHE_OK;
    if (option == CURLSHOPT_SHARE || option == CURLSHOPT_UNSHARE)
        result = target(share, option, va_arg(values, int));
    else
        result = target(share, option, va_arg(values, void*));
    va_end(values);
    return result;
}

} // extern "C"
