// A stand-in for the hidapi (hidraw) functions libnexlink.so's hidraw backend uses, preloaded
// in tests (LD_PRELOAD) so that the backend runs against the virtual keyboard instead of a
// /dev/hidraw node. Each opened node is its own connection to vkbd's socket, as each hidraw
// node is its own file:
//   "double:hidraw0"  the configuration collection (usage page 0xFF00, usage 1) and the
//                     consumer collection (0x000C / 1) on one node; configuration reports
//                     carry report id 4 in byte 0, consumer reports are the two code bytes
//   "double:hidraw1"  the keyboard collection (0x0001 / 6) that takes the LED report
// The keyboard vanishing (vkbd unplugged or gone) makes a read fail, as a removed node does.
// HIDAPI_DOUBLE_DENY=<path> makes opening that node fail with EACCES. The udev monitor is
// refused as in a container without netlink, so the backend looks for keyboards every 2 s.
#include <hidapi.h>
#include <libudev.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <wchar.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "nexlink/SimWire.h"

using tessera::simwire::FrameReader;
using tessera::simwire::FrameType;

struct hid_device_ {
    int fd = -1;
    bool configNode = false;
    bool gone = false;
    FrameReader reader;
    std::mutex writeMutex;
};

namespace {

constexpr const char* kConfigPath = "double:hidraw0";
constexpr const char* kLedPath = "double:hidraw1";

int connectToKeyboard() {
    const std::string path = tessera::simwire::defaultSocketPath();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return -1;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool sendFrame(int fd, FrameType type, const unsigned char* data, std::size_t size) {
    const std::vector<std::uint8_t> frame = tessera::simwire::encodeFrame(type, data, size);
    std::size_t done = 0;
    while (done < frame.size()) {
        const ssize_t n = ::send(fd, frame.data() + done, frame.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Waits up to `timeoutMs` (-1: for ever) for the next frame; false when none came or the
// connection broke (`broken` set).
bool nextFrame(int fd, FrameReader& reader, int timeoutMs, FrameType& type,
               std::vector<std::uint8_t>& payload, bool& broken) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (reader.next(type, payload)) return true;
        if (reader.broken()) {
            broken = true;
            return false;
        }
        int wait = -1;
        if (timeoutMs >= 0) {
            wait = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        deadline - std::chrono::steady_clock::now())
                                        .count());
            if (wait < 0) return false;
        }
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, wait);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        std::uint8_t buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            broken = true;
            return false;
        }
        reader.append(buffer, static_cast<std::size_t>(n));
    }
}

// The keyboard is there when vkbd runs and reports itself plugged in.
bool keyboardPresent() {
    const int fd = connectToKeyboard();
    if (fd < 0) return false;
    bool present = false;
    if (sendFrame(fd, FrameType::Hello, nullptr, 0)) {
        FrameReader reader;
        FrameType type{};
        std::vector<std::uint8_t> payload;
        bool broken = false;
        while (nextFrame(fd, reader, 1000, type, payload, broken)) {
            if (type != FrameType::Presence) continue;
            present = !payload.empty() && payload[0] != 0;
            break;
        }
    }
    ::close(fd);
    return present;
}

hid_device_info* entry(const char* path, unsigned short usagePage, unsigned short usage,
                       unsigned short vendorId, unsigned short productId, hid_device_info* next) {
    auto* info = static_cast<hid_device_info*>(std::calloc(1, sizeof(hid_device_info)));
    info->path = ::strdup(path);
    info->vendor_id = vendorId;
    info->product_id = productId;
    info->usage_page = usagePage;
    info->usage = usage;
    info->interface_number = -1;
    info->next = next;
    return info;
}

}  // namespace

extern "C" {

int hid_init(void) {
    return 0;
}

int hid_exit(void) {
    return 0;
}

hid_device_info* hid_enumerate(unsigned short vendorId, unsigned short productId) {
    if (!keyboardPresent()) return nullptr;
    // hidraw lists one entry per top-level collection; a node's path repeats.
    hid_device_info* list = entry(kLedPath, 0x0001, 0x0006, vendorId, productId, nullptr);
    list = entry(kConfigPath, 0x000C, 0x0001, vendorId, productId, list);
    return entry(kConfigPath, 0xFF00, 0x0001, vendorId, productId, list);
}

void hid_free_enumeration(hid_device_info* list) {
    while (list) {
        hid_device_info* next = list->next;
        std::free(list->path);
        std::free(list);
        list = next;
    }
}

hid_device* hid_open_path(const char* path) {
    const char* denied = std::getenv("HIDAPI_DOUBLE_DENY");
    if (denied && path && std::strcmp(denied, path) == 0) {
        errno = EACCES;
        return nullptr;
    }
    if (!path || (std::strcmp(path, kConfigPath) != 0 && std::strcmp(path, kLedPath) != 0))
        return nullptr;
    const int fd = connectToKeyboard();
    if (fd < 0 || !sendFrame(fd, FrameType::Hello, nullptr, 0)) {
        if (fd >= 0) ::close(fd);
        return nullptr;
    }
    auto* device = new hid_device_;
    device->fd = fd;
    device->configNode = std::strcmp(path, kConfigPath) == 0;
    return device;
}

void hid_close(hid_device* device) {
    if (!device) return;
    ::close(device->fd);
    delete device;
}

int hid_write(hid_device* device, const unsigned char* data, size_t length) {
    if (!device || !data || device->gone) return -1;
    std::lock_guard lock(device->writeMutex);
    if (device->configNode) {
        // Output reports of the configuration collection: report id 4 and 63 bytes.
        if (length != tessera::simwire::kReportBytes || data[0] != 4) return -1;
        return sendFrame(device->fd, FrameType::Report, data, length) ? static_cast<int>(length)
                                                                      : -1;
    }
    return sendFrame(device->fd, FrameType::Led, data, length) ? static_cast<int>(length) : -1;
}

int hid_read_timeout(hid_device* device, unsigned char* data, size_t length, int milliseconds) {
    if (!device || device->gone) return -1;
    FrameType type{};
    std::vector<std::uint8_t> payload;
    bool broken = false;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        const int left =
            milliseconds < 0
                ? -1
                : static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                       deadline - std::chrono::steady_clock::now())
                                       .count());
        if (milliseconds >= 0 && left < 0) return 0;
        if (!nextFrame(device->fd, device->reader, left, type, payload, broken)) {
            if (!broken) return 0;
            device->gone = true;  // vkbd went away: the node is gone
            return -1;
        }
        if (type == FrameType::Presence && !payload.empty() && payload[0] == 0) {
            device->gone = true;  // unplugged: reads of a removed node fail
            return -1;
        }
        const bool input = (type == FrameType::Reply && device->configNode) ||
                           (type == FrameType::Consumer && device->configNode);
        if (!input) continue;
        const std::size_t n = std::min(length, payload.size());
        std::memcpy(data, payload.data(), n);
        return static_cast<int>(n);
    }
}

int hid_read(hid_device* device, unsigned char* data, size_t length) {
    return hid_read_timeout(device, data, length, -1);
}

int hid_send_feature_report(hid_device* device, const unsigned char* data, size_t length) {
    if (!device || !data || device->gone) return -1;
    std::lock_guard lock(device->writeMutex);
    return sendFrame(device->fd, FrameType::Led, data, length) ? static_cast<int>(length) : -1;
}

int hid_get_feature_report(hid_device* device, unsigned char*, size_t) {
    return device && !device->gone ? 0 : -1;
}

const wchar_t* hid_error(hid_device*) {
    return L"hidapi double";
}

// No netlink here: the backend falls back to looking for keyboards now and then.
struct udev_monitor* udev_monitor_new_from_netlink(struct udev*, const char*) {
    return nullptr;
}

}  // extern "C"
