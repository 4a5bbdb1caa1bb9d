// Another program that takes the clipboard and never answers a request for what it holds, for
// x11_silent_clipboard.sh. Prints "owner WINDOW" once it owns the clipboard, "request TARGET"
// for each request it leaves unanswered, and "mark NAME" when its window's name is set, so
// that a script can tell which requests came after a point of its choosing. Runs until ended.
// Usage: x11_silent_clipboard_owner
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

template <typename T>
using Reply = std::unique_ptr<T, void (*)(void*)>;

xcb_atom_t Atom(xcb_connection_t* x11, const char* name)
{
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(x11, xcb_intern_atom(x11, 0, uint16_t(std::strlen(name)), name), nullptr), std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::string NameOf(xcb_connection_t* x11, xcb_atom_t atom)
{
    const Reply<xcb_get_atom_name_reply_t> reply(xcb_get_atom_name_reply(x11, xcb_get_atom_name(x11, atom), nullptr),
                                                 std::free);
    if (!reply)
        return "?";
    return std::string(xcb_get_atom_name_name(reply.get()), size_t(xcb_get_atom_name_name_length(reply.get())));
}

std::string WindowName(xcb_connection_t* x11, xcb_window_t window)
{
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(
            x11, xcb_get_property(x11, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr),
        std::free);
    if (!reply)
        return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       size_t(xcb_get_property_value_length(reply.get())));
}

} // namespace

int main()
{
    xcb_connection_t* x11 = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x11)) {
        std::fprintf(stderr, "cannot connect to the X server\n");
        return 1;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x11)).data;
    const xcb_window_t window = xcb_generate_id(x11);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(x11, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    const xcb_atom_t clipboard = Atom(x11, "CLIPBOARD");
    xcb_set_selection_owner(x11, window, clipboard, XCB_CURRENT_TIME);
    const Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(x11, xcb_get_selection_owner(x11, clipboard), nullptr), std::free);
    if (!owner || owner->owner != window) {
        std::fprintf(stderr, "did not get the clipboard\n");
        return 1;
    }
    std::printf("owner 0x%x\n", window);
    std::fflush(stdout);
    while (xcb_generic_event_t* event = xcb_wait_for_event(x11)) {
        const int type = event->response_type & 0x7F;
        if (type == XCB_SELECTION_REQUEST) {
            const auto* request = reinterpret_cast<const xcb_selection_request_event_t*>(event);
            std::printf("request %s\n", NameOf(x11, request->target).c_str());
        } else if (type == XCB_PROPERTY_NOTIFY &&
                   reinterpret_cast<const xcb_property_notify_event_t*>(event)->atom == XCB_ATOM_WM_NAME) {
            std::printf("mark %s\n", WindowName(x11, window).c_str());
        }
        std::fflush(stdout);
        std::free(event);
    }
    return 0;
}
