// libmpv is opened on first use instead of being linked: it brings ffmpeg and some two hundred
// other libraries, which would cost every start of the application about 200 ms and 40 MiB before
// anything is played. The mpv_* functions below stand in for libmpv's own and forward to it; the
// first call opens it. Without the library mpv_create() returns null, which the backend reports as
// an engine that is not available; every other function is only reached with a handle.

#include <mpv/client.h>

#include <dlfcn.h>

#include <QLoggingCategory>

namespace {

// The category name is the same one the playlist and set-up code log under, so one logging rule
// covers every mpv message; only warnings and above show unless a rule lowers the threshold.
Q_LOGGING_CATEGORY(lcMpvLibrary, "calyra.audio.mpv", QtWarningMsg)

#define CALYRA_MPV_FUNCTIONS(X)                                                                                        \
    X(mpv_create)                                                                                                      \
    X(mpv_create_client)                                                                                               \
    X(mpv_initialize)                                                                                                  \
    X(mpv_destroy)                                                                                                     \
    X(mpv_terminate_destroy)                                                                                           \
    X(mpv_error_string)                                                                                                \
    X(mpv_free)                                                                                                        \
    X(mpv_free_node_contents)                                                                                          \
    X(mpv_set_option)                                                                                                  \
    X(mpv_set_option_string)                                                                                           \
    X(mpv_command)                                                                                                     \
    X(mpv_command_node)                                                                                                \
    X(mpv_command_async)                                                                                               \
    X(mpv_set_property)                                                                                                \
    X(mpv_set_property_string)                                                                                         \
    X(mpv_get_property)                                                                                                \
    X(mpv_get_property_string)                                                                                         \
    X(mpv_observe_property)                                                                                            \
    X(mpv_request_event)                                                                                               \
    X(mpv_request_log_messages)                                                                                        \
    X(mpv_wait_event)                                                                                                  \
    X(mpv_wakeup)                                                                                                      \
    X(mpv_set_wakeup_callback)                                                                                         \
    X(mpv_hook_add)                                                                                                    \
    X(mpv_hook_continue)

struct Library
{
// NOLINTNEXTLINE(bugprone-macro-parentheses): the argument is a declared name, not an expression.
#define CALYRA_MPV_POINTER(name) decltype(&::name) name = nullptr;
    // Expands to one pointer per listed name, typed from this file's own declaration of that
    // function and null until open() resolves it.
    CALYRA_MPV_FUNCTIONS(CALYRA_MPV_POINTER)
#undef CALYRA_MPV_POINTER
    bool complete = false;
};

// Opens libmpv and looks up every listed function; the result is marked complete only when the
// library opened and each lookup succeeded, and callers treat anything less as no library at all.
Library open()
{
    Library library;
    // RTLD_NOW resolves libmpv's own dependencies at this call, so a missing one fails here
    // instead of at some later mpv call; RTLD_LOCAL keeps libmpv's symbols from being used to
    // resolve libraries opened afterwards.
    void *handle = dlopen(CALYRA_MPV_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror() gives the loader's reason for the failure that just happened.
        qCWarning(lcMpvLibrary) << "libmpv could not be opened:" << dlerror();
        // Every pointer is still null and complete is false, so mpv_create() will return null.
        return library;
    }
    // Accumulates across all lookups: one missing symbol makes the whole library count as
    // incomplete.
    bool complete = true;
#define CALYRA_MPV_RESOLVE(name)                                                                                       \
    library.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));                                          \
    complete = complete && library.name != nullptr;
    // Looks each function up by its name as a string; a miss does not stop the loop, so every
    // pointer is tried and the ones found stay set, though unused while complete is false.
    CALYRA_MPV_FUNCTIONS(CALYRA_MPV_RESOLVE)
#undef CALYRA_MPV_RESOLVE
    if (!complete)
        qCWarning(lcMpvLibrary) << "libmpv lacks functions this program needs";
    // Only this flag is consulted by the forwarding functions that check availability.
    library.complete = complete;
    // Never closed: mpv's threads may outlive any object of ours until the process ends.
    return library;
}

// A function-local static runs open() once, on the first call from any thread, and C++ makes that
// first initialisation safe when threads race; a failed open is kept and never retried for the
// rest of the process.
const Library &library()
{
    // Callers that arrive while another thread is still opening the library wait here until it
    // finishes.
    static const Library opened = open();
    return opened;
}

} // namespace

extern "C" {

// Null when the library is incomplete, which createLockedDownMpv reports as libmpv being unable to
// create a player.
mpv_handle *mpv_create(void)
{
    return library().complete ? library().mpv_create() : nullptr;
}

const char *mpv_error_string(int error)
{
    // A fixed text instead of a call through a null pointer, so logging an error code works
    // whether or not the library opened.
    return library().complete ? library().mpv_error_string(error) : "libmpv is not available";
}

// Reached only through a handle from mpv_create(), so the library is open and complete.
mpv_handle *mpv_create_client(mpv_handle *ctx, const char *name)
{
    return library().mpv_create_client(ctx, name);
}
int mpv_initialize(mpv_handle *ctx)
{
    return library().mpv_initialize(ctx);
}
void mpv_destroy(mpv_handle *ctx)
{
    library().mpv_destroy(ctx);
}
void mpv_terminate_destroy(mpv_handle *ctx)
{
    // Used both to close a working engine and to discard a handle whose set-up failed before
    // mpv_initialize succeeded.
    library().mpv_terminate_destroy(ctx);
}
void mpv_free(void *data)
{
    // Releases memory that libmpv allocated, such as the string returned by
    // mpv_get_property_string.
    library().mpv_free(data);
}
void mpv_free_node_contents(mpv_node *node)
{
    // Frees only what libmpv allocated inside the node, such as a command result or a property
    // read as a node; the node itself stays the caller's.
    library().mpv_free_node_contents(node);
}
int mpv_set_option(mpv_handle *ctx, const char *name, mpv_format format, void *data)
{
    return library().mpv_set_option(ctx, name, format, data);
}
int mpv_set_option_string(mpv_handle *ctx, const char *name, const char *data)
{
    return library().mpv_set_option_string(ctx, name, data);
}
int mpv_command(mpv_handle *ctx, const char **args)
{
    return library().mpv_command(ctx, args);
}
int mpv_command_node(mpv_handle *ctx, mpv_node *args, mpv_node *result)
{
    return library().mpv_command_node(ctx, args, result);
}
int mpv_command_async(mpv_handle *ctx, uint64_t reply_userdata, const char **args)
{
    return library().mpv_command_async(ctx, reply_userdata, args);
}
int mpv_set_property(mpv_handle *ctx, const char *name, mpv_format format, void *data)
{
    return library().mpv_set_property(ctx, name, format, data);
}
int mpv_set_property_string(mpv_handle *ctx, const char *name, const char *data)
{
    return library().mpv_set_property_string(ctx, name, data);
}
int mpv_get_property(mpv_handle *ctx, const char *name, mpv_format format, void *data)
{
    return library().mpv_get_property(ctx, name, format, data);
}
char *mpv_get_property_string(mpv_handle *ctx, const char *name)
{
    return library().mpv_get_property_string(ctx, name);
}
int mpv_observe_property(mpv_handle *mpv, uint64_t reply_userdata, const char *name, mpv_format format)
{
    return library().mpv_observe_property(mpv, reply_userdata, name, format);
}
int mpv_request_event(mpv_handle *ctx, mpv_event_id event, int enable)
{
    return library().mpv_request_event(ctx, event, enable);
}
int mpv_request_log_messages(mpv_handle *ctx, const char *min_level)
{
    return library().mpv_request_log_messages(ctx, min_level);
}
mpv_event *mpv_wait_event(mpv_handle *ctx, double timeout)
{
    // The timeout is passed through unchanged; libmpv treats zero as a poll that returns at once.
    return library().mpv_wait_event(ctx, timeout);
}
void mpv_wakeup(mpv_handle *ctx)
{
    library().mpv_wakeup(ctx);
}
void mpv_set_wakeup_callback(mpv_handle *ctx, void (*cb)(void *d), void *d)
{
    // libmpv may invoke the callback from any of its own threads, so the callback must only signal
    // and not touch the handle's state.
    library().mpv_set_wakeup_callback(ctx, cb, d);
}
int mpv_hook_add(mpv_handle *ctx, uint64_t reply_userdata, const char *name, int priority)
{
    return library().mpv_hook_add(ctx, reply_userdata, name, priority);
}
int mpv_hook_continue(mpv_handle *ctx, uint64_t id)
{
    // `id` is the one libmpv delivered with the hook event; a hook holds mpv's loading until it is
    // continued.
    return library().mpv_hook_continue(ctx, id);
}

} // extern "C"
