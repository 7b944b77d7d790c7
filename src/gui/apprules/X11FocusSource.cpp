/*
 * Follows the EWMH active window on X11 over an xcb connection of its own. start connects to
 * $DISPLAY, loads the EWMH atoms, asks for property-change events on the root window and reports
 * the current active window. After that, a QSocketNotifier on the connection's descriptor calls
 * onEvents. onEvents re-reads the active window when _NET_ACTIVE_WINDOW changes, or describes the
 * window again when its title changes. describe and windowTitle turn a window into its WM_CLASS
 * strings and title, for both the listener and openApplications.
 */
#include "gui/apprules/X11FocusSource.h"

#include <cstdlib>
#include <cstring>

namespace tessera {

X11FocusSource::~X11FocusSource() {
    // The notifier is dropped before the connection whose descriptor it watches is closed.
    notifier_.reset();
    // Wiping is skipped unless start got as far as loading the atoms.
    if (ewmhReady_) xcb_ewmh_connection_wipe(&ewmh_);
    if (connection_) xcb_disconnect(connection_);
}

bool X11FocusSource::start(Listener listener) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return false;
    int screenNumber = 0;
    connection_ = xcb_connect(display, &screenNumber);
    // xcb_connect returns a connection object even on failure, so the error flag is checked
    // instead of a null pointer.
    if (xcb_connection_has_error(connection_)) {
        xcb_disconnect(connection_);
        connection_ = nullptr;
        return false;
    }
    if (!xcb_ewmh_init_atoms_replies(&ewmh_, xcb_ewmh_init_atoms(connection_, &ewmh_), nullptr)) {
        return false;
    }
    ewmhReady_ = true;
    // screenNumber comes from the display name; for example, ":0.1" selects the root window of
    // screen 1.
    root_ = ewmh_.screens[screenNumber]->root;
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
    // The listener is set before readActiveWindow, which reports the first application at once.
    listener_ = std::move(listener);
    notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_),
                                                  QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { onEvents(); });
    readActiveWindow();
    return true;
}

void X11FocusSource::onEvents() {
    // Reading a window's properties may queue further events without the socket waking
    // again: drain until none is left.
    for (;;) {
        bool any = false;
        bool activeChanged = false;
        bool titleChanged = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            any = true;
            // The top bit of response_type marks events sent by another client. Masking it handles
            // those events the same way.
            if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
                const auto* property = reinterpret_cast<xcb_property_notify_event_t*>(event);
                if (property->window == root_ && property->atom == ewmh_._NET_ACTIVE_WINDOW) {
                    activeChanged = true;
                } else if (property->window == active_ && (property->atom == ewmh_._NET_WM_NAME ||
                                                           property->atom == XCB_ATOM_WM_NAME)) {
                    titleChanged = true;
                }
            }
            std::free(event);
        }
        // Stops only after a pass that read no event, because the round trips made by
        // readActiveWindow and describe can pull events into xcb's queue.
        if (!any) break;
        // Within one pass, a change of active window wins. readActiveWindow already reports the
        // new window with its title, so the title flag needs no separate report.
        if (activeChanged) {
            readActiveWindow();
        } else if (titleChanged) {
            listener_(describe(active_));
        }
    }
    if (xcb_connection_has_error(connection_)) notifier_->setEnabled(false);
}

void X11FocusSource::readActiveWindow() {
    xcb_window_t window = 0;
    // Asks for the active window of screen 0. A failed reply counts as no window.
    if (!xcb_ewmh_get_active_window_reply(&ewmh_, xcb_ewmh_get_active_window(&ewmh_, 0), &window,
                                          nullptr)) {
        window = 0;
    }
    // Only a new, nonzero window gets the event mask. Title events from earlier windows are still
    // delivered, but onEvents drops them by comparing with active_.
    if (window != active_ && window != 0) {
        // Follow the title of the window in front too; its other events are not asked for.
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
    }
    active_ = window;
    // With no active window, the listener gets an empty FocusedApplication.
    listener_(window ? describe(window) : FocusedApplication{});
}

std::vector<FocusedApplication> X11FocusSource::openApplications() {
    std::vector<FocusedApplication> open;
    xcb_ewmh_get_windows_reply_t windows{};
    if (!xcb_ewmh_get_client_list_reply(&ewmh_, xcb_ewmh_get_client_list(&ewmh_, 0), &windows,
                                        nullptr)) {
        return open;
    }
    for (std::uint32_t i = 0; i < windows.windows_len; ++i) {
        FocusedApplication application = describe(windows.windows[i]);
        // Windows without any WM_CLASS string are skipped.
        if (!application.ids.empty()) open.push_back(std::move(application));
    }
    xcb_ewmh_get_windows_reply_wipe(&windows);
    return open;
}

FocusedApplication X11FocusSource::describe(xcb_window_t window) {
    FocusedApplication focus;
    // WM_CLASS: the instance and the class, each ending in a zero byte.
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection_, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256);
    if (xcb_get_property_reply_t* reply = xcb_get_property_reply(connection_, cookie, nullptr)) {
        const char* bytes = static_cast<const char*>(xcb_get_property_value(reply));
        const int length = xcb_get_property_value_length(reply);
        // Example: the value "xterm\0XTerm\0" of length 12 yields ids ["xterm", "XTerm"]. strnlen
        // limits each scan to the remaining bytes, so a value without a final zero byte still
        // ends. Empty pieces are skipped.
        for (int start = 0; start < length;) {
            const int size = static_cast<int>(strnlen(bytes + start, length - start));
            if (size > 0) focus.ids.emplace_back(bytes + start, size);
            start += size + 1;
        }
        std::free(reply);
    }
    focus.title = windowTitle(window);
    return focus;
}

std::string X11FocusSource::windowTitle(xcb_window_t window) {
    xcb_ewmh_get_utf8_strings_reply_t name{};
    // Prefers the UTF-8 _NET_WM_NAME. Otherwise it reads WM_NAME of any type, up to 1024 four-byte
    // units, and returns an empty title if that also fails.
    if (xcb_ewmh_get_wm_name_reply(&ewmh_, xcb_ewmh_get_wm_name(&ewmh_, window), &name, nullptr)) {
        std::string title(name.strings, name.strings_len);
        xcb_ewmh_get_utf8_strings_reply_wipe(&name);
        return title;
    }
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection_, 0, window, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 1024);
    std::string title;
    if (xcb_get_property_reply_t* reply = xcb_get_property_reply(connection_, cookie, nullptr)) {
        title.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                     xcb_get_property_value_length(reply));
        std::free(reply);
    }
    return title;
}

}  // namespace tessera
