/*
 * Opens libwebsockets on demand and stands in for the functions the engine calls. Each extern "C"
 * function below bears the library's own name, so ordinary calls link to it; it looks up the real
 * function and passes the arguments on unchanged. Without a target it returns a value that reads
 * as failure or as nothing there. setUpOnce goes through these forwarders too, and then has the
 * read tap installed in the opened library.
 */
#include "network/WebSocketLibrary.h"

#include "core/Log.h"
#include "network/WebSocketLibraryLog.h"
#include "network/WebSocketReadTap.h"

#include <libwebsockets.h>

#include <cstring>
#include <mutex>

namespace tesmo::network
{

platform::LazyLibrary& WebSocketLibrary::library()
{
    // A function-local static is built on the first call, under the language's own lock, so every
    // forwarder shares one library object whatever the order of static initialisation.
    static platform::LazyLibrary websockets(kFileName);
    return websockets;
}

bool WebSocketLibrary::setUpOnce()
{
    static std::once_flag once;
    static lws_context* setUpContext = nullptr; // kept: destroying it would undo the set-up
    // Callers that arrive during the set-up wait for it to end. A failure is not tried again: the
    // context stays null and each later call returns false.
    std::call_once(once,
                   []
                   {
                       // Its complaints go to the client's log, never to standard error.
                       lws_set_log_level(LLL_ERR | LLL_WARN, WebSocketLibraryLog::emit);
                       lws_context_creation_info info;
                       // Fields not set below must read as zero, which the library takes as not
                       // given.
                       std::memset(&info, 0, sizeof info);
                       // The context opens no listening port.
                       info.port = CONTEXT_PORT_NO_LISTEN;
                       // With -1 the library leaves the process's group and user as they are.
                       info.gid = -1;
                       info.uid = -1;
                       // The first option asks for the process-wide TLS set-up, the purpose of
                       // this context; the second keeps the library from making a default vhost
                       // with it.
                       info.options =
                           LWS_SERVER_OPTION_DO_SSL_GLOBAL_INIT | LWS_SERVER_OPTION_EXPLICIT_VHOSTS;
                       info.fd_limit_per_thread = kSetUpContextDescriptors;
                       setUpContext = lws_create_context(&info);
                       // The tap needs an address inside the library's image, so the function is
                       // looked up there; the forwarder of the same name lies in the engine. A tap
                       // that fails is only logged and does not make the set-up fail.
                       if (setUpContext != nullptr &&
                           !WebSocketReadTap::install(library().function("lws_create_context")))
                           log("WebSocket: the library's reads cannot be watched: masked frames from "
                               "servers pass, and close codes are as the library gives them");
                   });
    return setUpContext != nullptr;
}

} // namespace tesmo::network

// The libwebsockets functions the engine calls. Each looks its target up on its first call; without
// the library no context or connection is made, and the calls on them do nothing.
#define TESMO_WEBSOCKETS_TARGET(name, type)                                                                  \
    TESMO_LAZY_TARGET(tesmo::network::WebSocketLibrary::library(), name, type)

extern "C" {

// The type given to the macro repeats the function's signature, here and in each forwarder below,
// so the two must be changed together.
lws_context* lws_create_context(const lws_context_creation_info* info)
{
    TESMO_WEBSOCKETS_TARGET(lws_create_context, lws_context* (*)(const lws_context_creation_info*));
    return target != nullptr ? target(info) : nullptr;
}

// Without the library lws_create_context gave null, so there is nothing to free.
void lws_context_destroy(lws_context* context)
{
    TESMO_WEBSOCKETS_TARGET(lws_context_destroy, void (*)(lws_context*));
    if (target != nullptr)
        target(context);
}

lws_vhost* lws_create_vhost(lws_context* context, const lws_context_creation_info* info)
{
    TESMO_WEBSOCKETS_TARGET(lws_create_vhost, lws_vhost* (*)(lws_context*, const lws_context_creation_info*));
    return target != nullptr ? target(context, info) : nullptr;
}

void* lws_context_user(lws_context* context)
{
    TESMO_WEBSOCKETS_TARGET(lws_context_user, void* (*)(lws_context*));
    return target != nullptr ? target(context) : nullptr;
}

// Null is also what the library returns for a connection that fails at once, so one check covers
// both cases.
lws* lws_client_connect_via_info(const lws_client_connect_info* info)
{
    TESMO_WEBSOCKETS_TARGET(lws_client_connect_via_info, lws* (*)(const lws_client_connect_info*));
    return target != nullptr ? target(info) : nullptr;
}

// A negative result is the library's own sign of failure, so a loop that stops on it ends instead
// of spinning.
int lws_service(lws_context* context, int timeoutMs)
{
    TESMO_WEBSOCKETS_TARGET(lws_service, int (*)(lws_context*, int));
    return target != nullptr ? target(context, timeoutMs) : -1;
}

// The library allows this call from another thread, to wake one waiting in lws_service.
void lws_cancel_service(lws_context* context)
{
    TESMO_WEBSOCKETS_TARGET(lws_cancel_service, void (*)(lws_context*));
    if (target != nullptr)
        target(context);
}

int lws_callback_on_writable(lws* connection)
{
    TESMO_WEBSOCKETS_TARGET(lws_callback_on_writable, int (*)(lws*));
    return target != nullptr ? target(connection) : -1;
}

// The library writes the frame header in front of the data, so the caller must own LWS_PRE
// writable bytes before `buffer`. Without the library the result is -1, not 0, which could pass
// for an empty write.
int lws_write(lws* connection, unsigned char* buffer, size_t length, enum lws_write_protocol protocol)
{
    TESMO_WEBSOCKETS_TARGET(lws_write, int (*)(lws*, unsigned char*, size_t, enum lws_write_protocol));
    return target != nullptr ? target(connection, buffer, length, protocol) : -1;
}

// The library only stores the status and reason here; they are sent when the connection's callback
// then returns non-zero to close.
void lws_close_reason(lws* connection, enum lws_close_status status, unsigned char* buffer, size_t length)
{
    TESMO_WEBSOCKETS_TARGET(lws_close_reason, void (*)(lws*, enum lws_close_status, unsigned char*, size_t));
    if (target != nullptr)
        target(connection, status, buffer, length);
}

lws_context* lws_get_context(const lws* connection)
{
    TESMO_WEBSOCKETS_TARGET(lws_get_context, lws_context* (*)(const lws*));
    return target != nullptr ? target(connection) : nullptr;
}

// The fallback is -1 because 0 is a valid descriptor.
lws_sockfd_type lws_get_socket_fd(lws* connection)
{
    TESMO_WEBSOCKETS_TARGET(lws_get_socket_fd, lws_sockfd_type(*)(lws*));
    return target != nullptr ? target(connection) : -1;
}

// This 0 and the 1 of lws_is_final_fragment agree: together they describe a piece with nothing
// after it, so no caller waits for more.
size_t lws_remaining_packet_payload(lws* connection)
{
    TESMO_WEBSOCKETS_TARGET(lws_remaining_packet_payload, size_t (*)(lws*));
    return target != nullptr ? target(connection) : 0;
}

int lws_is_final_fragment(lws* connection)
{
    TESMO_WEBSOCKETS_TARGET(lws_is_final_fragment, int (*)(lws*));
    return target != nullptr ? target(connection) : 1;
}

int lws_frame_is_binary(lws* connection)
{
    TESMO_WEBSOCKETS_TARGET(lws_frame_is_binary, int (*)(lws*));
    return target != nullptr ? target(connection) : 0;
}

// The library links `entry` into its own list rather than copying it, so the entry must stay alive
// until it fires or is cancelled. The delay is in microseconds.
void lws_sul_schedule(lws_context* context, int thread, lws_sorted_usec_list_t* entry, sul_cb_t callback,
                      lws_usec_t delay)
{
    TESMO_WEBSOCKETS_TARGET(lws_sul_schedule,
                            void (*)(lws_context*, int, lws_sorted_usec_list_t*, sul_cb_t, lws_usec_t));
    if (target != nullptr)
        target(context, thread, entry, callback, delay);
}

void lws_sul_cancel(lws_sorted_usec_list_t* entry)
{
    TESMO_WEBSOCKETS_TARGET(lws_sul_cancel, void (*)(lws_sorted_usec_list_t*));
    if (target != nullptr)
        target(entry);
}

// setUpOnce calls this before it makes its context, so that complaints about the set-up itself
// already reach the hook.
void lws_set_log_level(int level, void (*emit)(int level, const char* line))
{
    TESMO_WEBSOCKETS_TARGET(lws_set_log_level, void (*)(int, void (*)(int, const char*)));
    if (target != nullptr)
        target(level, emit);
}

} // extern "C"
