#pragma once

// A fixture for tests of the HTTP client: a fresh client per test made with short time-outs,
// and a frame pump that runs the Director's scheduler until a condition holds.

#include "core/Director.h"
#include "core/Scheduler.h"
#include "network/HttpClient.h"
#include "network/HttpRequest.h"
#include "network/HttpResponse.h"
#include "support/FramePump.h"
#include "support/LoopbackHttpServer.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace tesmo::test
{

// What a callback saw, copied out of the response.
struct SeenResponse
{
    bool succeeded = false;
    long code = 0;
    std::string body;
    std::string header;
    std::string error;
    std::string tag;
};

inline SeenResponse seen(network::HttpResponse* response)
{
    SeenResponse copy;
    copy.succeeded = response->isSucceeded();
    copy.code = response->getResponseCode();
    copy.body.assign(response->getResponseData()->begin(), response->getResponseData()->end());
    copy.header.assign(response->getResponseHeader()->begin(), response->getResponseHeader()->end());
    copy.error = response->getErrorBuffer();
    copy.tag = response->getHttpRequest()->getTag();
    return copy;
}

class HttpClientFixture : public ::testing::Test
{
protected:
    HttpClientFixture()
    {
        network::HttpClient::destroyInstance();
        network::HttpClient::restart();
        _settings.set(network::HttpClient::kConnectTimeoutSetting, "2");
        _settings.set(network::HttpClient::kReadTimeoutSetting, "5");
    }

    ~HttpClientFixture() override
    {
        network::HttpClient::destroyInstance();
        network::HttpClient::restart();
    }

    // Sends a request of that type and URL whose callback appends what it saw to the list.
    network::HttpRequest* sendRequest(network::HttpRequest::Type type, const std::string& url,
                                      std::vector<SeenResponse>& answers, const std::string& body = {})
    {
        auto* request = new network::HttpRequest();
        request->setRequestType(type);
        request->setUrl(url);
        request->setTag(url);
        request->setRequestData(body.data(), body.size());
        request->setResponseCallback([&answers](network::HttpClient*, network::HttpResponse* response)
                                     { answers.push_back(seen(response)); });
        network::HttpClient::getInstance()->send(request);
        request->release();
        return request;
    }

    // One request, waited for (at most _answerBound).
    SeenResponse exchange(network::HttpRequest::Type type, const std::string& url,
                          const std::string& body = {})
    {
        std::vector<SeenResponse> answers;
        sendRequest(type, url, answers, body);
        EXPECT_TRUE(runFramesUntil([&] { return !answers.empty(); }, _answerBound));
        return answers.empty() ? SeenResponse{} : answers.front();
    }

    // Gives the client the read time-out, in seconds, and waits for answers as long.
    void setReadTimeout(int seconds)
    {
        _settings.set(network::HttpClient::kReadTimeoutSetting, std::to_string(seconds));
        network::HttpClient::destroyInstance();
        network::HttpClient::restart();
        _answerBound = std::chrono::seconds(seconds);
    }

    ScopedEnvironment _settings;
    LoopbackHttpServer _server;
    std::chrono::seconds _answerBound{10};
};

} // namespace tesmo::test
