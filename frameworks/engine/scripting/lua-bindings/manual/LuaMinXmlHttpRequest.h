#pragma once

#include "core/Ref.h"
#include "network/HttpRequest.h"

#include <map>
#include <string>
#include <vector>

namespace tesmo
{

namespace network
{
class HttpClient;
class HttpResponse;
} // namespace network

// The state of one script XMLHttpRequest ("cc.XMLHttpRequest") over the engine's HTTP client.
// Every send makes a request of its own, so an object can be opened and sent again while an
// earlier request is still on its way. Main thread only.
class LuaMinXmlHttpRequest : public Ref
{
public:
    // The response type under which "response" gives the body as an array of byte values.
    static constexpr int kResponseTypeArrayBuffer = 1;
    static constexpr int kResponseTypeJson = 4;

    LuaMinXmlHttpRequest() = default;
    ~LuaMinXmlHttpRequest() override = default;

    // Method as the script gave it; only "post" and "POST" send a body, every other method a GET.
    void open(const std::string& method, const std::string& url, bool isAsync);
    // A body counts for a POST only; nullptr keeps the body of the last send.
    void send(const std::string* body);

    // Refuses, changing nothing and with a log line, a name that is no HTTP token, a value with
    // CR, LF or NUL, and the headers the HTTP client owns (Content-Length, Host, ...).
    // A name already present gets ",value" appended.
    bool setRequestHeader(const std::string& name, const std::string& value);
    std::map<std::string, std::string> getHttpHeader() const { return _httpHeader; }
    // One line of the answer's headers: "Name: value" is recorded, a status line sets the
    // status text.
    void _gotHeader(const std::string& line);

    const std::string& getUrl() const { return _url; }
    const std::string& getMethod() const { return _method; }
    // Every body received, appended whole.
    const std::string& getResponseText() const { return _data; }
    // The last body received.
    const std::string& getLastBody() const { return _lastBody; }
    size_t getDataSize() const { return _lastBody.size(); }
    int getReadyState() const { return _readyState; }
    int getStatus() const { return _status; }
    const std::string& getStatusText() const { return _statusText; }
    int getResponseType() const { return _responseType; }
    void setResponseType(int type) { _responseType = type; }
    unsigned getTimeout() const { return _timeout; }
    void setTimeout(unsigned timeout) { _timeout = timeout; }
    bool isAsync() const { return _isAsync; }
    bool getWithCredentials() const { return _withCredentials; }
    void setWithCredentials(bool withCredentials) { _withCredentials = withCredentials; }

private:
    std::vector<std::string> requestHeaderLines() const;
    void handleResponse(network::HttpResponse* response);
    // Calls the script's ready-state handler, if it has one, with the event name.
    void notifyScript(const char* eventName);

    std::string _url;
    std::string _method;
    std::string _data;
    std::string _lastBody;
    int _readyState = 0;
    int _status = 0;
    std::string _statusText;
    int _responseType = 0;
    unsigned _timeout = 0;
    bool _isAsync = false;
    network::HttpRequest::Type _requestType = network::HttpRequest::Type::UNKNOWN;
    std::vector<char> _requestBody;
    bool _withCredentials = true;
    std::map<std::string, std::string> _httpHeader;
    std::map<std::string, std::string> _requestHeader;
};

} // namespace tesmo
