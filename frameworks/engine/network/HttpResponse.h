#pragma once

#include "core/Ref.h"

#include <string>
#include <vector>

namespace tesmo::network
{

class HttpRequest;

// The outcome of one request, read on the main thread inside the request's callback.
class HttpResponse : public Ref
{
public:
    // Retains the request for its own life.
    explicit HttpResponse(HttpRequest* request);
    ~HttpResponse() override;
    HttpResponse(const HttpResponse&) = delete;
    HttpResponse& operator=(const HttpResponse&) = delete;

    HttpRequest* getHttpRequest() const { return _request; }
    // True for a completed transfer with a status from 200 to 299.
    bool isSucceeded() const { return _succeeded; }
    std::vector<char>* getResponseData() { return &_responseData; }
    // Every header line of every answer of a redirect chain, status lines included, each with
    // its own line end.
    std::vector<char>* getResponseHeader() { return &_responseHeader; }
    // The HTTP status; -1 when none was read.
    long getResponseCode() const { return _responseCode; }
    const char* getErrorBuffer() const { return _errorBuffer.c_str(); }

    void setSucceeded(bool succeeded) { _succeeded = succeeded; }
    void setResponseData(std::vector<char> data) { _responseData = std::move(data); }
    void setResponseHeader(std::vector<char> header) { _responseHeader = std::move(header); }
    void setResponseCode(long code) { _responseCode = code; }
    void setErrorBuffer(const std::string& error) { _errorBuffer = error; }

private:
    HttpRequest* _request = nullptr;
    bool _succeeded = false;
    std::vector<char> _responseData;
    std::vector<char> _responseHeader;
    long _responseCode = -1;
    std::string _errorBuffer;
};

} // namespace tesmo::network
