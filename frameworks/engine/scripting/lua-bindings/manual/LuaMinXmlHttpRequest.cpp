/*
 * Carries one script HTTP exchange from open and send, through the engine's HTTP client, to the
 * script's ready-state handler. open records the target, setRequestHeader gathers headers, and
 * send copies both into a fresh request whose callback leads to handleResponse. That method feeds
 * the header block line by line to _gotHeader, stores body and status, and ends in notifyScript.
 * The fields outlive a send: request headers stay for the next one, and the response text keeps
 * growing.
 */
#include "scripting/lua-bindings/manual/LuaMinXmlHttpRequest.h"

#include "core/Log.h"
#include "core/ScriptEngineManager.h"
#include "core/ScriptEngineProtocol.h"
#include "core/ScriptEvent.h"
#include "network/HttpClient.h"
#include "network/HttpHeaderRules.h"
#include "network/HttpResponse.h"
#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"

#include <algorithm>
#include <memory>

namespace tesmo
{

using network::HttpRequest;

namespace
{

bool endsWith(const std::string& text, const std::string& ending)
{
    // The size test comes first because the subtraction would wrap around for a text shorter than
    // the ending.
    return text.size() >= ending.size() &&
           text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

bool isPost(const std::string& method)
{
    return method == "post" || method == "POST";
}

} // namespace

void LuaMinXmlHttpRequest::open(const std::string& method, const std::string& url, bool isAsync)
{
    _url = url;
    _method = method;
    _readyState = 1;
    _isAsync = isAsync;
    // More than the five characters of ".json" are needed: "a.json" sets the type, ".json" alone
    // does not. With any other ending a type set earlier stays.
    if (url.size() > 5 && endsWith(url, ".json"))
        _responseType = kResponseTypeJson;
    _requestType = isPost(method) ? HttpRequest::Type::POST : HttpRequest::Type::GET;
}

void LuaMinXmlHttpRequest::send(const std::string* body)
{
    if (body != nullptr && !body->empty() && isPost(_method))
        _requestBody.assign(body->begin(), body->end());

    auto* request = new HttpRequest();
    request->setRequestType(_requestType);
    request->setUrl(_url);
    request->setRequestData(_requestBody.data(), _requestBody.size());
    request->setHeaders(requestHeaderLines());
    network::HttpClient* client = network::HttpClient::getInstance();
    if (client == nullptr)
    {
        // The engine is ending: nothing is sent.
        request->release();
        // The handler may drop the script's last reference to this object, so one is held until
        // notifyScript returns.
        retain();
        notifyScript("error");
        release();
        return;
    }
    // The request keeps this object until it dies: after the handler ran, or unanswered when
    // the client ends first.
    retain();
    // The deleter balances the retain above instead of deleting. Copies of the callback share this
    // pointer, so the release happens once, with the last copy.
    std::shared_ptr<LuaMinXmlHttpRequest> keeper(this, [](LuaMinXmlHttpRequest* kept) { kept->release(); });
    request->setResponseCallback([keeper](network::HttpClient*, network::HttpResponse* response)
                                 { keeper->handleResponse(response); });
    client->send(request);
    request->release();
}

bool LuaMinXmlHttpRequest::setRequestHeader(const std::string& name, const std::string& value)
{
    if (!network::HttpHeaderRules::isValidName(name) || !network::HttpHeaderRules::isValidValue(value))
    {
        log("XMLHttpRequest refused a request header that is malformed or holds a line break");
        return false;
    }
    // Tested after the syntax check, so the log line below prints only a name already found well
    // formed, cut to 64 characters.
    if (network::HttpHeaderRules::isLibraryOwned(name))
    {
        log("XMLHttpRequest refused the request header \"%.64s\": the HTTP client sets it", name.c_str());
        return false;
    }
    // Entries are matched by exact spelling. Giving "Accept" the value "a" and then "b" leaves the
    // single entry "a,b", which goes out as one line.
    const auto found = _requestHeader.find(name);
    if (found == _requestHeader.end())
        _requestHeader.emplace(name, value);
    else
        found->second += "," + value;
    return true;
}

std::vector<std::string> LuaMinXmlHttpRequest::requestHeaderLines() const
{
    std::vector<std::string> lines;
    lines.reserve(_requestHeader.size());
    for (const auto& [name, value] : _requestHeader)
        lines.push_back(name + ": " + value);
    return lines;
}

void LuaMinXmlHttpRequest::_gotHeader(const std::string& line)
{
    // Only the first colon divides, so "Date: 10:30" is stored as "Date" with the value " 10:30",
    // its leading blank kept. A repeated name replaces the earlier value.
    const size_t colon = line.find(':');
    if (colon != std::string::npos)
    {
        std::string value = line.substr(colon + 1);
        if (!value.empty() && value.back() == '\n')
            value.pop_back();
        _httpHeader[line.substr(0, colon)] = std::move(value);
        return;
    }
    // Split at blanks only: the status line's own CR stays in its last token.
    std::vector<std::string> tokens;
    size_t start = 0;
    while (start <= line.size())
    {
        size_t end = line.find(' ', start);
        if (end == std::string::npos)
            end = line.size();
        if (end > start)
            tokens.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    // "HTTP/1.1 200 OK" gives the status text "200 OK". A missing token counts as empty, so
    // "HTTP/1.1 200" gives "200 " with the blank still there.
    for (size_t i = 0; i < tokens.size(); ++i)
    {
        if (tokens[i].find("HTTP") == std::string::npos)
            continue;
        const std::string code = i + 1 < tokens.size() ? tokens[i + 1] : std::string();
        const std::string reason = i + 2 < tokens.size() ? tokens[i + 2] : std::string();
        _statusText = code + " " + reason;
    }
}

void LuaMinXmlHttpRequest::handleResponse(network::HttpResponse* response)
{
    // A failed exchange leaves the ready state, status, headers and bodies as they were; the event
    // name alone tells the script.
    if (!response->isSucceeded())
    {
        notifyScript("error");
        return;
    }
    const std::vector<char>& header = *response->getResponseHeader();
    std::string headerText(header.begin(), header.end());
    // Cuts the text at its first NUL. Without one, find gives npos and the minimum keeps the whole
    // size.
    headerText.resize(std::min(headerText.size(), headerText.find('\0')));
    size_t start = 0;
    while (start < headerText.size())
    {
        size_t end = headerText.find('\n', start);
        if (end == std::string::npos)
            end = headerText.size();
        _gotHeader(headerText.substr(start, end - start));
        start = end + 1;
    }
    // Everything is stored before notifyScript, because the handler may read it during the call.
    // After the bodies "ab" and "cd", the last body is "cd" and the response text "abcd".
    const std::vector<char>& body = *response->getResponseData();
    _lastBody.assign(body.begin(), body.end());
    _data += _lastBody;
    _status = static_cast<int>(response->getResponseCode());
    _readyState = 4;
    notifyScript("dataReady");
}

void LuaMinXmlHttpRequest::notifyScript(const char* eventName)
{
    const int handler = ScriptHandlerMgr::getInstance()->getObjectHandler(
        this, ScriptHandlerMgr::HandlerType::XmlHttpRequestReadyStateChange);
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
    if (handler == 0 || engine == nullptr)
        return;
    // Data and event live on this stack frame, so they are valid only until sendEvent returns.
    CommonEventData data(handler, eventName);
    ScriptEvent event{ScriptEventType::Common, &data};
    engine->sendEvent(&event);
}

} // namespace tesmo
