/*
 * Holds a counted reference to the request, so a response kept longer can still name it.
 */
#include "network/HttpResponse.h"

#include "network/HttpRequest.h"

namespace tesmo::network
{

HttpResponse::HttpResponse(HttpRequest* request) : _request(request)
{
    if (_request != nullptr)
        _request->retain();
}

HttpResponse::~HttpResponse()
{
    if (_request != nullptr)
        _request->release();
}

} // namespace tesmo::network
