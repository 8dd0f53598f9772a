/*
 * Turns each request into a libcurl session for the one worker and pairs answers with requests by
 * position alone: send appends to the in-flight queue as it submits, and each answer takes the
 * front. The pairing holds because a request that cannot be made still passes through the worker,
 * as a failed answer in its turn. The single instance is made on demand and deleted by a hook the
 * Director runs at shutdown.
 */
#include "network/HttpClient.h"

#include "core/Director.h"
#include "core/Scheduler.h"
#include "network/CurlSetup.h"
#include "network/CurlShare.h"
#include "network/HttpHeaderRules.h"
#include "network/HttpRequest.h"
#include "network/HttpResponse.h"
#include "platform/linux/DeploymentSettings.h"

#include <cmath>
#include <cstdlib>

namespace tesmo::network
{

namespace
{

HttpClient* s_instance = nullptr;
// Tells a client already destroyed from one not yet made; the instance is null in both cases.
bool s_shutDown = false;

// The whole text must be a number above 0 and at most 86400, or the fallback applies: "1.5" gives
// 1500 ms, while "5s" gives the fallback. Rounding up keeps a tiny value such as 0.0004 at 1 ms
// instead of 0.
std::chrono::milliseconds timeoutSetting(const char* name, std::chrono::milliseconds fallback)
{
    const std::optional<std::string> text = platform::readDeploymentSetting(name);
    if (!text)
        return fallback;
    char* end = nullptr;
    const double seconds = std::strtod(text->c_str(), &end);
    if (end == text->c_str() || *end != '\0' || !std::isfinite(seconds) || seconds <= 0 || seconds > 86400)
        return fallback;
    return std::chrono::milliseconds(static_cast<long long>(std::ceil(seconds * 1000)));
}

CurlResponse unsentResponse(const std::string& reason)
{
    CurlResponse failed;
    failed.code = CURLE_FAILED_INIT;
    failed.error = reason;
    return failed;
}

} // namespace

HttpClient* HttpClient::getInstance()
{
    if (s_instance == nullptr && !s_shutDown)
    {
        s_instance = new HttpClient();
        Director::getInstance()->addShutdownHook(&HttpClient::destroyInstance);
    }
    return s_instance;
}

void HttpClient::destroyInstance()
{
    s_shutDown = true;
    delete s_instance;
    s_instance = nullptr;
}

void HttpClient::restart()
{
    s_shutDown = false;
}

std::chrono::milliseconds HttpClient::readConnectTimeout()
{
    return timeoutSetting(kConnectTimeoutSetting, std::chrono::seconds(15));
}

HttpClient::HttpClient()
    : _connectTimeout(readConnectTimeout()),
      _readTimeout(timeoutSetting(kReadTimeoutSetting, std::chrono::seconds(30))),
      _caBundlePath(CurlSetup::caBundlePath()), _share(CurlShare::create()),
      _scheduler(Director::getInstance()->getScheduler())
{
    // The delivery function below holds a bare pointer, so this reference must last until the
    // worker has been joined.
    _scheduler->retain();
    Scheduler* scheduler = _scheduler;
    _worker = std::make_unique<CurlWorker>([scheduler](std::function<void()> task)
                                           { scheduler->performFunctionInMainThread(task); });
}

HttpClient::~HttpClient()
{
    // The worker cancels and joins first; answers already queued on the scheduler then find
    // their generation gone and do nothing.
    _worker.reset();
    // Their callbacks will not run any more; this gives back the references send took.
    for (HttpRequest* request : _inFlight)
        request->release();
    _inFlight.clear();
    _scheduler->release();
}

void HttpClient::send(HttpRequest* request)
{
    if (request == nullptr)
        return;
    request->retain();
    _inFlight.push_back(request);
    std::string reason;
    std::unique_ptr<CurlSession> session = makeSession(*request, reason);
    // The bare this is good for as long as the completion can run: destroying the worker moves its
    // generation on, and later tasks skip the completion.
    auto completion = [this](const CurlResponse& outcome) { dispatchResponse(outcome); };
    if (session != nullptr)
        _worker->submit(std::move(session), completion);
    else
        _worker->submitUnsent(unsentResponse(reason), completion);
}

std::unique_ptr<CurlSession> HttpClient::makeSession(const HttpRequest& request, std::string& reason) const
{
    const HttpRequest::Type type = request.getRequestType();
    // Also catches a request whose type was never set, since it starts as UNKNOWN.
    if (type != HttpRequest::Type::GET && type != HttpRequest::Type::POST && type != HttpRequest::Type::PUT &&
        type != HttpRequest::Type::DELETE)
    {
        reason = "The request has no method";
        return nullptr;
    }
    // One bad line refuses the whole request; the line is not just left out.
    for (const std::string& line : request.getHeaders())
    {
        if (!HttpHeaderRules::isValidLine(line))
        {
            reason = "A request header is malformed";
            return nullptr;
        }
    }
    CurlOptions options;
    options.connectTimeout = _connectTimeout;
    options.totalTimeout = _readTimeout;
    options.caBundlePath = _caBundlePath;
    options.share = _share;
    // A redirect must not carry a body to another place.
    options.followRedirects = type == HttpRequest::Type::GET || type == HttpRequest::Type::DELETE;
    std::unique_ptr<CurlSession> session = CurlSession::create(request.getUrl(), options);
    if (session == nullptr)
    {
        reason = "The URL cannot be fetched";
        return nullptr;
    }
    const std::vector<char>& data = request.getRequestData();
    // A PUT takes its body the same way as a POST and then names its own method. Data set on a GET
    // or DELETE is not sent.
    if (type == HttpRequest::Type::POST || type == HttpRequest::Type::PUT)
        session->usePost(std::string(data.begin(), data.end()));
    if (type == HttpRequest::Type::PUT)
        session->useMethod("PUT");
    else if (type == HttpRequest::Type::DELETE)
        session->useMethod("DELETE");
    for (const std::string& line : request.getHeaders())
        session->addHeader(line);
    return session;
}

void HttpClient::dispatchResponse(const CurlResponse& outcome)
{
    if (_inFlight.empty())
        return;
    HttpRequest* request = _inFlight.front();
    // Taken off before the callback, so that a callback that destroys the client does not have
    // this request released twice, by the destructor and again below.
    _inFlight.pop_front();
    auto* response = new HttpResponse(request);
    // A transfer that broke after its status line reports that status, and fails.
    const bool statusRead = outcome.httpStatus > 0;
    // A completed 404 reports 404, unsuccessful and without error text; a transfer broken after a
    // 200 reports 200, unsuccessful, with the error text.
    response->setResponseCode(statusRead ? outcome.httpStatus : -1);
    response->setSucceeded(outcome.completed && statusRead && outcome.httpStatus >= 200 &&
                           outcome.httpStatus <= 299);
    response->setResponseData(std::vector<char>(outcome.body.begin(), outcome.body.end()));
    response->setResponseHeader(std::vector<char>(outcome.rawHeaders.begin(), outcome.rawHeaders.end()));
    if (!outcome.completed)
        response->setErrorBuffer(outcome.error);
    // A callback function wins over a target and selector; with neither set, the answer is
    // dropped.
    if (request->getCallback())
        request->getCallback()(this, response);
    else if (request->getTarget() != nullptr && request->getSelector() != nullptr)
        (request->getTarget()->*request->getSelector())(this, response);
    // A callback that keeps the response for later must retain it.
    response->release();
    request->release();
}

} // namespace tesmo::network
