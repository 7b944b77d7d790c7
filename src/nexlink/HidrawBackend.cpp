/*
 * Finds the keyboards hidapi lists under the given USB ids and groups their hidraw nodes by parent
 * USB device into Keyboards. Each open node has a reader thread that queues input to the sink.
 * start() scans once; after that the poll thread drains udev hotplug events, or wakes every two
 * seconds when there is no monitor, and rescans, reporting presence changes. Requests from any
 * thread lock mutex_ and go to the first collection that matches the selector and has an open
 * node. stop() joins the readers and releases hidapi and udev.
 */
#include "HidrawBackend.h"

#include "nexlink/common/KeyboardAccess.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <hidapi.h>
#include <libudev.h>
#include <unistd.h>

namespace tessera::nexlink {
namespace {

// Bounds how long a reader blocks, so a cleared running flag is noticed within about 200 ms.
constexpr int kReadTimeoutMs = 200;
// A read returns at most this many bytes; readLoop looks for configuration replies of 64.
constexpr std::size_t kMaxReport = 65;

}  // namespace

HidrawBackend::HidrawBackend(BackendSink& sink, UsbIds ids) : sink_(sink), ids_(ids) {}

HidrawBackend::~HidrawBackend() {
    // stop() can run twice: each handle is nulled and hidReady_ cleared after release.
    stop();
}

void HidrawBackend::start() {
    // If hid_init fails there is no scan now, and onWake does nothing later.
    hidReady_ = hid_init() == 0;
    udev_ = udev_new();
    if (udev_) {
        monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
        // A monitor that cannot filter or receive is dropped, which switches pollTimeoutMs to
        // timed rescans.
        if (monitor_ &&
            (udev_monitor_filter_add_match_subsystem_devtype(monitor_, "hidraw", nullptr) < 0 ||
             udev_monitor_enable_receiving(monitor_) < 0)) {
            udev_monitor_unref(monitor_);
            monitor_ = nullptr;
        }
    }
    if (hidReady_) rescan();
}

void HidrawBackend::stop() {
    {
        // Readers are stopped and joined before hidapi is shut down below.
        std::lock_guard lock(mutex_);
        for (auto& [key, keyboard] : keyboards_) closeKeyboard(keyboard);
        keyboards_.clear();
    }
    if (monitor_) udev_monitor_unref(monitor_);
    monitor_ = nullptr;
    if (udev_) udev_unref(udev_);
    udev_ = nullptr;
    if (hidReady_) hid_exit();
    hidReady_ = false;
}

void HidrawBackend::addPollFds(std::vector<pollfd>& fds) {
    // Exactly one entry is added, -1 when there is no monitor, so handlePollFds finds its result
    // at fds[0]; poll ignores negative descriptors.
    fds.push_back({monitor_ ? udev_monitor_get_fd(monitor_) : -1, POLLIN, 0});
}

void HidrawBackend::handlePollFds(const pollfd* fds, std::size_t count) {
    if (count < 1 || !monitor_ || !(fds[0].revents & POLLIN)) return;
    // Each queued event only marks a rescan, which runs in onWake, so a burst of events costs one
    // scan.
    while (udev_device* device = udev_monitor_receive_device(monitor_)) {
        udev_device_unref(device);
        rescanPending_ = true;
    }
}

// Without a udev monitor (no netlink in a container) keyboards are looked for now and then.
int HidrawBackend::pollTimeoutMs() {
    // Without hidapi there is nothing to rescan, so no timeout is asked for either.
    return monitor_ || !hidReady_ ? -1 : 2000;
}

void HidrawBackend::onWake() {
    if (!hidReady_) return;
    // Without a monitor, every wake rescans.
    if (!monitor_) rescanPending_ = true;
    if (!rescanPending_) return;
    rescanPending_ = false;
    // The sink hears only of scans that changed the set of keyboards.
    if (rescan()) sink_.presenceChanged();
}

std::string HidrawBackend::deviceKeyOf(const std::string& path) const {
    // Collections of one keyboard share the USB device above their hidraw nodes.
    const auto slash = path.rfind('/');
    // Udev names the node by the last path component, e.g. hidraw3 in /dev/hidraw3.
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Without udev, a udev node or a USB parent, the path itself is the key, so that node forms a
    // keyboard of its own.
    if (!udev_) return path;
    udev_device* node = udev_device_new_from_subsystem_sysname(udev_, "hidraw", name.c_str());
    if (!node) return path;
    std::string key = path;
    if (udev_device* usb = udev_device_get_parent_with_subsystem_devtype(node, "usb", "usb_device"))
        if (const char* syspath = udev_device_get_syspath(usb)) key = syspath;
    // The parent belongs to node and is not unreferenced separately; syspath is copied into key
    // before node is released.
    udev_device_unref(node);
    return key;
}

bool HidrawBackend::rescan() {
    // Enumeration runs before mutex_ is taken, so requests on other threads are not held up by it.
    std::map<std::string, std::vector<Collection>> found;
    hid_device_info* list = hid_enumerate(ids_.vendorId, ids_.productId);
    for (hid_device_info* info = list; info; info = info->next) {
        if (!info->path) continue;
        // A path can be listed once per usage. openKeyboard opens each path once and gives its
        // node every collection.
        found[deviceKeyOf(info->path)].push_back({info->usage_page, info->usage, info->path});
    }
    hid_free_enumeration(list);

    std::lock_guard lock(mutex_);
    bool changed = false;
    // First pass: keyboards that are no longer listed, or whose reader failed, are closed and
    // dropped.
    for (auto it = keyboards_.begin(); it != keyboards_.end();) {
        // A keyboard whose node failed is closed even when a node of the same name is listed
        // again: it was pulled out and plugged back in between two scans, and the new node
        // is opened afresh below.
        if (found.count(it->first) && !nodeFailed(it->second)) {
            ++it;
            continue;
        }
        closeKeyboard(it->second);
        it = keyboards_.erase(it);
        changed = true;
    }
    for (auto& [key, collections] : found) {
        // Second pass: keys already held are left alone, so their nodes are not reopened.
        if (keyboards_.count(key)) continue;
        Keyboard& keyboard = keyboards_[key];
        keyboard.collections = std::move(collections);
        openKeyboard(keyboard);
        const bool hasConfiguration = std::any_of(
            keyboard.collections.begin(), keyboard.collections.end(), [](const Collection& c) {
                return c.usagePage == NX_CONFIG_USAGE_PAGE && c.usage == NX_CONFIG_USAGE;
            });
        // A keyboard without a configuration collection is kept and counted as new even if none of
        // its nodes opened.
        if (hasConfiguration && !configurationOpen(keyboard)) {
            // A keyboard nobody can talk to is not counted: every transaction would fail. It
            // is tried again at the next udev event (the rule's "udevadm trigger", a replug).
            // Nodes found apart from the configuration collection (the keyboard LEDs, when
            // udev cannot tell their USB device) stay, so that their writes still go out.
            closeKeyboard(keyboard);
            keyboards_.erase(key);
            continue;
        }
        changed = true;
    }
    return changed;
}

void HidrawBackend::reportNoAccess(const std::string& path) {
    // Advice is printed once per path; stop() does not clear reportedNoAccess_.
    if (!reportedNoAccess_.insert(path).second) return;
    std::fprintf(stderr, "nexlink: %s\n", keyboardAccessAdvice({path}).c_str());
}

bool HidrawBackend::configurationOpen(Keyboard& keyboard) {
    NxSelector config{};
    config.matchMask = NX_MATCH_ALL;
    config.vendorId = ids_.vendorId;
    config.productId = ids_.productId;
    config.usagePage = NX_CONFIG_USAGE_PAGE;
    config.usage = NX_CONFIG_USAGE;
    // Succeeds when a collection with the configuration usage has an open node.
    return deviceFor(keyboard, config) != nullptr;
}

void HidrawBackend::openKeyboard(Keyboard& keyboard) {
    for (const Collection& collection : keyboard.collections) {
        // Nodes are keyed by path, so collections that share one hidraw node share one handle and
        // one reader.
        auto& node = keyboard.nodes[collection.path];
        if (!node) {
            node = std::make_unique<Node>();
            node->device = hid_open_path(collection.path.c_str());
            // hidapi leaves open()'s errno behind; should it have been overwritten since, the
            // node's permissions tell.
            const int openError = errno;
            // A failed open that is not a permission problem, e.g. a node gone after an unplug,
            // leaves device null and prints nothing.
            if (!node->device &&
                (openError == EACCES ||
                 (access(collection.path.c_str(), R_OK | W_OK) != 0 && errno == EACCES)))
                reportNoAccess(collection.path);
        }
        node->collections.push_back(collection);
    }
    for (auto& [path, node] : keyboard.nodes)
        if (node->device) node->reader = std::thread([this, n = node.get()] { readLoop(n); });
}

bool HidrawBackend::nodeFailed(const Keyboard& keyboard) {
    // failed is atomic because the reader threads set it.
    return std::any_of(keyboard.nodes.begin(), keyboard.nodes.end(),
                       [](const auto& node) { return node.second->failed.load(); });
}

void HidrawBackend::closeKeyboard(Keyboard& keyboard) {
    // All readers are told to stop before any is joined, so closing waits about one read timeout
    // in total rather than one per node.
    for (auto& [path, node] : keyboard.nodes) node->running = false;
    for (auto& [path, node] : keyboard.nodes) {
        // The join comes before hid_close, so no read is running on a closed handle.
        if (node->reader.joinable()) node->reader.join();
        if (node->device) hid_close(node->device);
        node->device = nullptr;
    }
    keyboard.nodes.clear();
}

void HidrawBackend::readLoop(Node* node) {
    std::uint8_t buffer[kMaxReport];
    while (node->running) {
        const int n = hid_read_timeout(node->device, buffer, sizeof(buffer), kReadTimeoutMs);
        if (n < 0) {  // unplugged: the udev monitor reports it
            node->failed = true;
            break;
        }
        // On a timeout the loop just checks running again.
        if (n == 0) continue;
        // A node carrying several collections: configuration replies are 64-byte reports
        // with id 4; anything else belongs to its other input collection.
        const Collection* target = &node->collections.front();
        for (const Collection& c : node->collections) {
            const bool isConfig = c.usagePage == NX_CONFIG_USAGE_PAGE && c.usage == NX_CONFIG_USAGE;
            if (isConfig == (n == 64 && buffer[0] == 4)) {
                target = &c;
                break;
            }
        }
        // Input goes through queueInput because this is a reader thread, not the poll thread.
        sink_.queueInput(collectionOf(ids_, target->usagePage, target->usage), buffer,
                         static_cast<std::size_t>(n));
    }
}

// Every caller holds mutex_. The result is the first matching collection, in collection order,
// whose node is open.
hid_device_* HidrawBackend::deviceFor(Keyboard& keyboard, const NxSelector& selector) {
    for (const Collection& c : keyboard.collections) {
        if (!selectorMatches(selector, collectionOf(ids_, c.usagePage, c.usage))) continue;
        auto it = keyboard.nodes.find(c.path);
        if (it != keyboard.nodes.end() && it->second->device) return it->second->device;
    }
    return nullptr;
}

int HidrawBackend::countMatching(const NxSelector& selector) {
    std::lock_guard lock(mutex_);
    int count = 0;
    for (auto& [key, keyboard] : keyboards_) {
        // Each keyboard counts once, however many of its collections match.
        if (nodeFailed(keyboard)) continue;  // gone, whatever the last scan listed
        for (const Collection& c : keyboard.collections)
            if (selectorMatches(selector, collectionOf(ids_, c.usagePage, c.usage))) {
                ++count;
                break;
            }
    }
    return count;
}

int HidrawBackend::writeOutput(const NxSelector& selector, const std::uint8_t* data,
                               std::size_t size, bool everyKeyboard) {
    std::lock_guard lock(mutex_);
    int sent = 0;
    for (auto& [key, keyboard] : keyboards_) {
        hid_device_* device = deviceFor(keyboard, selector);
        // A failed write is not counted; with everyKeyboard false, the search moves on to the next
        // keyboard.
        if (!device || hid_write(device, data, size) < 0) continue;
        ++sent;
        if (!everyKeyboard) break;
    }
    return sent;
}

int HidrawBackend::setFeature(const NxSelector& selector, const std::uint8_t* data,
                              std::size_t size) {
    std::lock_guard lock(mutex_);
    for (auto& [key, keyboard] : keyboards_)
        if (hid_device_* device = deviceFor(keyboard, selector))
            return hid_send_feature_report(device, data, size) >= 0 ? 1 : 0;
    return 0;
}

int HidrawBackend::getFeature(const NxSelector& selector, std::uint8_t* data, std::size_t size) {
    std::lock_guard lock(mutex_);
    for (auto& [key, keyboard] : keyboards_)
        if (hid_device_* device = deviceFor(keyboard, selector)) {
            const int n = hid_get_feature_report(device, data, size);
            // A hidapi error (-1) and an empty reply both return 0.
            return n > 0 ? n : 0;
        }
    return 0;
}

}  // namespace tessera::nexlink
