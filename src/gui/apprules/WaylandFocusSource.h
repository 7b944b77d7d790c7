#pragma once
// The focused application on wlroots compositors (sway and others): the foreign-toplevel
// manager tells each toplevel's app_id, title and state; the one marked activated is in
// front. A connection of its own to $WAYLAND_DISPLAY, read when its socket is readable.

#include <QSocketNotifier>
#include <map>
#include <memory>
#include <string>

#include "gui/apprules/FocusSource.h"

struct wl_display;
struct wl_registry;
struct zwlr_foreign_toplevel_manager_v1;
struct zwlr_foreign_toplevel_handle_v1;

namespace tessera {

class WaylandFocusSource : public FocusSource {
  public:
    WaylandFocusSource() = default;
    ~WaylandFocusSource() override;
    WaylandFocusSource(const WaylandFocusSource&) = delete;
    WaylandFocusSource& operator=(const WaylandFocusSource&) = delete;

    // False without $WAYLAND_DISPLAY or when the compositor lacks the protocol.
    bool start(Listener listener) override;
    // The toplevels the compositor told of.
    std::vector<FocusedApplication> openApplications() override;

    // What a toplevel said since its last "done", and what it says now.
    struct Toplevel {
        std::string appId;
        std::string title;
        bool activated = false;
    };
    // Called from the protocol's listeners.
    void onToplevel(zwlr_foreign_toplevel_handle_v1* handle);
    void onDone(zwlr_foreign_toplevel_handle_v1* handle);
    void onClosed(zwlr_foreign_toplevel_handle_v1* handle);
    Toplevel& pending(zwlr_foreign_toplevel_handle_v1* handle) { return pending_[handle]; }
    zwlr_foreign_toplevel_manager_v1*& manager() { return manager_; }

  private:
    void onReadable();

    Listener listener_;
    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    zwlr_foreign_toplevel_manager_v1* manager_ = nullptr;
    std::map<zwlr_foreign_toplevel_handle_v1*, Toplevel> pending_;
    std::map<zwlr_foreign_toplevel_handle_v1*, Toplevel> toplevels_;
    zwlr_foreign_toplevel_handle_v1* active_ = nullptr;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace tessera
