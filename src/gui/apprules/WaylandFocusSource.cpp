/*
 * Tracks the activated toplevel on compositors that offer the wlr foreign-toplevel manager, over a
 * Wayland connection of its own. start binds the manager from the registry. The callbacks in this
 * file then collect each handle's title, app_id and state into pending_. On each done event,
 * onDone copies that snapshot into toplevels_ and tells the listener when the activated toplevel
 * or its name changed. After start, a QSocketNotifier on the display's descriptor drives
 * onReadable, which dispatches the events. onClosed removes a handle from both maps.
 */
#include "gui/apprules/WaylandFocusSource.h"

#include <wayland-client.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

namespace tessera {

namespace {

WaylandFocusSource* sourceOf(void* data) {
    return static_cast<WaylandFocusSource*>(data);
}

void onTitle(void* data, zwlr_foreign_toplevel_handle_v1* handle, const char* title) {
    sourceOf(data)->pending(handle).title = title;
}
void onAppId(void* data, zwlr_foreign_toplevel_handle_v1* handle, const char* appId) {
    sourceOf(data)->pending(handle).appId = appId;
}
void onOutput(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
// states is an array of 32-bit state values. Only whether ACTIVATED is among them is kept, so a
// toplevel that is maximized but not activated records false.
void onState(void* data, zwlr_foreign_toplevel_handle_v1* handle, wl_array* states) {
    bool activated = false;
    const auto* begin = static_cast<const std::uint32_t*>(states->data);
    const auto* end = begin + states->size / sizeof(std::uint32_t);
    activated = std::find(begin, end, ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED) != end;
    sourceOf(data)->pending(handle).activated = activated;
}
void onDone(void* data, zwlr_foreign_toplevel_handle_v1* handle) {
    sourceOf(data)->onDone(handle);
}
void onClosed(void* data, zwlr_foreign_toplevel_handle_v1* handle) {
    sourceOf(data)->onClosed(handle);
}
void onParent(void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {}

// The order follows the listener struct: title, app_id, output enter, output leave, state, done,
// closed, parent. Output and parent events are ignored.
const zwlr_foreign_toplevel_handle_v1_listener kHandleListener{
    onTitle, onAppId, onOutput, onOutput, onState, onDone, onClosed, onParent};

void onNewToplevel(void* data, zwlr_foreign_toplevel_manager_v1*,
                   zwlr_foreign_toplevel_handle_v1* handle) {
    sourceOf(data)->onToplevel(handle);
}
// Clearing manager_ after destroying the manager keeps the destructor from destroying it a second
// time.
void onFinished(void* data, zwlr_foreign_toplevel_manager_v1* manager) {
    zwlr_foreign_toplevel_manager_v1_destroy(manager);
    sourceOf(data)->manager() = nullptr;
}
const zwlr_foreign_toplevel_manager_v1_listener kManagerListener{onNewToplevel, onFinished};

void onGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t version) {
    WaylandFocusSource* source = sourceOf(data);
    // Binds only the first manager announced, at version 3 or the compositor's lower version.
    if (source->manager() ||
        std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) != 0) {
        return;
    }
    source->manager() = static_cast<zwlr_foreign_toplevel_manager_v1*>(wl_registry_bind(
        registry, name, &zwlr_foreign_toplevel_manager_v1_interface, std::min(version, 3u)));
    zwlr_foreign_toplevel_manager_v1_add_listener(source->manager(), &kManagerListener, source);
}
void onGlobalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener kRegistryListener{onGlobal, onGlobalRemove};

}  // namespace

WaylandFocusSource::~WaylandFocusSource() {
    notifier_.reset();
    for (auto& [handle, toplevel] : toplevels_) zwlr_foreign_toplevel_handle_v1_destroy(handle);
    if (manager_) zwlr_foreign_toplevel_manager_v1_destroy(manager_);
    if (registry_) wl_registry_destroy(registry_);
    if (display_) wl_display_disconnect(display_);
}

bool WaylandFocusSource::start(Listener listener) {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (!name || !*name) return false;
    display_ = wl_display_connect(nullptr);
    if (!display_) return false;
    listener_ = std::move(listener);
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &kRegistryListener, this);
    wl_display_roundtrip(display_);  // the globals
    // Without the manager the protocol is absent, so start reports false and no notifier is
    // created.
    if (!manager_) return false;
    wl_display_roundtrip(display_);  // the toplevels open now
    // From here on, events are read only when Qt's event loop sees the socket readable.
    notifier_ =
        std::make_unique<QSocketNotifier>(wl_display_get_fd(display_), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { onReadable(); });
    return true;
}

std::vector<FocusedApplication> WaylandFocusSource::openApplications() {
    std::vector<FocusedApplication> open;
    for (const auto& [handle, toplevel] : toplevels_) {
        // Toplevels whose app_id is empty, or not sent yet, are left out.
        if (!toplevel.appId.empty()) open.push_back({{toplevel.appId}, toplevel.title});
    }
    return open;
}

void WaylandFocusSource::onReadable() {
    // A negative result means the connection failed. Disabling the notifier stops wake-ups on a
    // dead socket.
    if (wl_display_dispatch(display_) < 0) {
        notifier_->setEnabled(false);  // the compositor went away
        return;
    }
    // Sends any requests that were queued while dispatching.
    wl_display_flush(display_);
}

void WaylandFocusSource::onToplevel(zwlr_foreign_toplevel_handle_v1* handle) {
    toplevels_[handle] = {};
    pending_[handle] = {};
    zwlr_foreign_toplevel_handle_v1_add_listener(handle, &kHandleListener, this);
}

void WaylandFocusSource::onDone(zwlr_foreign_toplevel_handle_v1* handle) {
    // Example: a toplevel activated with title "a" is reported once. A later done with the same
    // app_id and title that is still activated reports nothing. A title change to "b" reports
    // again.
    const Toplevel now = pending_[handle];
    const Toplevel before = std::exchange(toplevels_[handle], now);
    if (now.activated) {
        // A new window in front, or the one in front renamed itself.
        if (active_ != handle || before.appId != now.appId || before.title != now.title) {
            active_ = handle;
            listener_({{now.appId}, now.title});
        }
    } else if (active_ == handle) {
        active_ = nullptr;
    }
}

void WaylandFocusSource::onClosed(zwlr_foreign_toplevel_handle_v1* handle) {
    if (active_ == handle) active_ = nullptr;
    // Both maps are erased before the handle is destroyed, because the destructor destroys every
    // handle still left in toplevels_.
    pending_.erase(handle);
    toplevels_.erase(handle);
    zwlr_foreign_toplevel_handle_v1_destroy(handle);
}

}  // namespace tessera
