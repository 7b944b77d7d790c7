#pragma once
// The focused application on X11: the window manager's _NET_ACTIVE_WINDOW on the root
// window, followed through PropertyNotify events on a connection of its own (so it works
// whatever Qt itself draws on), and the active window's WM_CLASS and title.

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <QSocketNotifier>
#include <memory>
#include <string>

#include "gui/apprules/FocusSource.h"

namespace tessera {

class X11FocusSource : public FocusSource {
  public:
    X11FocusSource() = default;
    ~X11FocusSource() override;
    X11FocusSource(const X11FocusSource&) = delete;
    X11FocusSource& operator=(const X11FocusSource&) = delete;

    // Needs $DISPLAY and an EWMH window manager.
    bool start(Listener listener) override;
    // The window manager's _NET_CLIENT_LIST.
    std::vector<FocusedApplication> openApplications() override;

  private:
    void onEvents();
    void readActiveWindow();
    FocusedApplication describe(xcb_window_t window);
    std::string windowTitle(xcb_window_t window);

    Listener listener_;
    xcb_connection_t* connection_ = nullptr;
    xcb_ewmh_connection_t ewmh_{};
    bool ewmhReady_ = false;
    xcb_window_t root_ = 0;
    xcb_window_t active_ = 0;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace tessera
