/*
 * Copies the body bytes and holds a counted reference to the callback target, given back when
 * replaced or destroyed.
 */
#include "network/HttpRequest.h"

namespace tesmo::network
{

HttpRequest::~HttpRequest()
{
    if (_target != nullptr)
        _target->release();
}

void HttpRequest::setRequestData(const char* data, size_t length)
{
    if (data == nullptr || length == 0)
    {
        _requestData.clear();
        return;
    }
    _requestData.assign(data, data + length);
}

void HttpRequest::setResponseCallback(Ref* target, Selector selector)
{
    // Retained before the old one is released, so setting the same target again cannot destroy it.
    if (target != nullptr)
        target->retain();
    if (_target != nullptr)
        _target->release();
    _target = target;
    _selector = selector;
}

} // namespace tesmo::network
