/*
 * Starts libcurl for the whole process and decides which URLs count as http or https. Callers run
 * ensureGlobalInit before making a handle or share; later calls return the first result without
 * trying again.
 */
#include "network/CurlSetup.h"

#include "core/Log.h"
#include "platform/linux/DeploymentSettings.h"

#include <curl/curl.h>

#include <mutex>
#include <strings.h>

namespace tesmo::network::CurlSetup
{

namespace
{

bool hasScheme(const std::string& url, const char* schemeWithSlashes, size_t length)
{
    return url.size() > length && ::strncasecmp(url.c_str(), schemeWithSlashes, length) == 0;
}

} // namespace

bool ensureGlobalInit()
{
    static std::once_flag once;
    static bool initialised = false;
    std::call_once(once,
                   []
                   {
                       const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
                       initialised = code == CURLE_OK;
                       if (!initialised)
                           log("Cannot initialise libcurl: %s", curl_easy_strerror(code));
                   });
    return initialised;
}

bool isHttpsUrl(const std::string& url)
{
    return hasScheme(url, "https://", 8);
}

bool isHttpUrl(const std::string& url)
{
    return hasScheme(url, "http://", 7) || isHttpsUrl(url);
}

std::string caBundlePath()
{
    return platform::readDeploymentSetting(kCaBundleSetting).value_or(std::string());
}

} // namespace tesmo::network::CurlSetup
