#pragma once

#include "core/Ref.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tesmo::network
{

class HttpClient;
class HttpResponse;

// One request for the HTTP client, configured on the main thread and left alone after it is
// sent: the worker reads it without a lock.
class HttpRequest : public Ref
{
public:
    enum class Type : int32_t
    {
        GET = 0,
        POST = 1,
        PUT = 2,
        DELETE = 3,
        UNKNOWN = 4,
    };

    using Selector = void (Ref::*)(HttpClient*, HttpResponse*);
    using Callback = std::function<void(HttpClient*, HttpResponse*)>;

    HttpRequest() = default;
    ~HttpRequest() override;
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    void setRequestType(Type type) { _requestType = type; }
    Type getRequestType() const { return _requestType; }

    void setUrl(const std::string& url) { _url = url; }
    const std::string& getUrl() const { return _url; }

    // Copies the bytes; a null pointer or length 0 gives an empty body.
    void setRequestData(const char* data, size_t length);
    const std::vector<char>& getRequestData() const { return _requestData; }
    size_t getRequestDataSize() const { return _requestData.size(); }

    void setTag(const std::string& tag) { _tag = tag; }
    const std::string& getTag() const { return _tag; }

    void setUserData(void* userData) { _userData = userData; }
    void* getUserData() const { return _userData; }

    // Complete header lines, "Name: value".
    void setHeaders(const std::vector<std::string>& headers) { _headers = headers; }
    const std::vector<std::string>& getHeaders() const { return _headers; }

    // Retains a non-null target until the request dies.
    void setResponseCallback(Ref* target, Selector selector);
    void setResponseCallback(const Callback& callback) { _callback = callback; }

    Ref* getTarget() const { return _target; }
    Selector getSelector() const { return _selector; }
    const Callback& getCallback() const { return _callback; }

private:
    Type _requestType = Type::UNKNOWN;
    std::string _url;
    std::vector<char> _requestData;
    std::string _tag;
    Ref* _target = nullptr;
    Selector _selector = nullptr;
    Callback _callback;
    void* _userData = nullptr;
    std::vector<std::string> _headers;
};

} // namespace tesmo::network
