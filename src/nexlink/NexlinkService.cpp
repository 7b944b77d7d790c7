/*
 * Owns the backends chosen at init, the table of standing requests and a poll thread that waits on
 * a wake eventfd plus every backend's descriptors. Backends report input either directly through
 * deliverInput on that thread, or through queueInput from other threads; queueInput copies the
 * report and wakes the loop, which delivers it. Caller requests take lifecycleMutex_ so they
 * cannot run while end() tears the backends down. requests_ and queue_ have their own mutexes, and
 * callbacks are called only after those are released, so a callback can add or delete requests.
 */
#include "NexlinkService.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/eventfd.h>
#include <unistd.h>

#include "HidrawBackend.h"
#include "SimBackend.h"

namespace tessera::nexlink {
namespace {

// True when the selector names the configuration collection under its own vendor and product ids.
// Only such requests receive count notifications.
bool addressesConfiguration(const NxSelector& selector) {
    return selectorMatches(
        selector, {selector.vendorId, selector.productId, NX_CONFIG_USAGE_PAGE, NX_CONFIG_USAGE});
}

// Little-endian regardless of host byte order.
void putLe32(std::uint8_t* out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The pointer is widened to 64 bits and copied in host byte order, so the destination needs 8
// bytes and no alignment.
void putPointer(std::uint8_t* out, const void* pointer) {
    const auto value = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(pointer));
    std::memcpy(out, &value, sizeof(value));
}

}  // namespace

NexlinkService& NexlinkService::instance() {
    static NexlinkService* service = new NexlinkService();  // lives as long as the process
    return *service;
}

int NexlinkService::init() {
    std::lock_guard lock(lifecycleMutex_);
    // Only the first Init does any work; later ones just raise the count. Example: Init, Init, End
    // leaves the service running; the second End stops it.
    if (initCount_++ > 0) return 1;
    if (const char* debug = std::getenv("NEXLINK_DEBUG")) debug_ = std::atoi(debug);

    const char* choice = std::getenv("NEXLINK_BACKEND");
    const std::string backend = choice && *choice ? choice : "auto";
    if (backend != "auto" && backend != "sim" && backend != "hidraw")
        std::fprintf(stderr,
                     "nexlink: NEXLINK_BACKEND=%s is not one of hidraw, sim, auto; using auto\n",
                     backend.c_str());
    // "sim" disables hidraw and "hidraw" disables sim; "auto" and unknown values enable both.
    // Hidraw is pushed first, so writes and features try real keyboards before the simulator.
    const bool sim = backend != "hidraw";
    const bool hidraw = backend != "sim";
    const UsbIds ids = usbIdsFromEnvironment();
    if (hidraw) backends_.push_back(std::make_unique<HidrawBackend>(*this, ids));
    if (sim) backends_.push_back(std::make_unique<SimBackend>(*this, ids));

    // If eventfd fails, wakeFd_ stays -1: poll ignores the negative fd and wake() does nothing, so
    // the loop only wakes on backend fds and timeouts.
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Backends start before the thread exists; SimBackend's start may block while it waits for
    // vkbd's first presence frame.
    for (auto& b : backends_) b->start();
    running_ = true;
    thread_ = std::thread([this] { run(); });
    return 1;
}

int NexlinkService::end() {
    std::thread thread;
    {
        std::lock_guard lock(lifecycleMutex_);
        if (initCount_ == 0) return 0;
        if (thread_.get_id() == std::this_thread::get_id()) return 0;  // not from a callback
        if (--initCount_ > 0) return 1;
        // running_ is cleared before the wake so the loop exits right after poll returns.
        running_ = false;
        thread = std::move(thread_);
    }
    // Joined without the lock: a callback that is running may still call into the library.
    wake();
    if (thread.joinable()) thread.join();
    std::lock_guard lock(lifecycleMutex_);
    // Backends are stopped only after the join, under lifecycleMutex_, so no count, write or
    // feature call can reach a backend being destroyed.
    for (auto& b : backends_) b->stop();
    backends_.clear();
    if (wakeFd_ >= 0) close(wakeFd_);
    wakeFd_ = -1;
    {
        std::lock_guard requestsLock(requestsMutex_);
        requests_.clear();
    }
    std::lock_guard queueLock(queueMutex_);
    // nextUnitId_ is not reset, so unit ids keep growing across Init/End cycles.
    queue_.clear();
    return 1;
}

int NexlinkService::debugLevel(int level) {
    return debug_.exchange(level);
}

void NexlinkService::wake() {
    if (wakeFd_ < 0) return;
    const std::uint64_t one = 1;
    // Each write adds to the eventfd counter; several wakes before the loop runs coalesce into one
    // readable event.
    [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof(one));
}

void NexlinkService::run() {
    std::vector<pollfd> fds;
    // firstFd[i] is the index of backend i's first fd, with one extra entry at the end. Example:
    // wake fd at 0, a backend adding 1 fd and one adding 2 give {1, 2, 4}, and the counts 1 and 2.
    std::vector<std::size_t> firstFd;
    while (running_) {
        // The list is rebuilt each pass because a backend's fds change, for example SimBackend's
        // socket reads -1 while disconnected.
        fds.clear();
        firstFd.clear();
        fds.push_back({wakeFd_, POLLIN, 0});
        int timeout = -1;
        for (auto& b : backends_) {
            firstFd.push_back(fds.size());
            b->addPollFds(fds);
            const int t = b->pollTimeoutMs();
            // The smallest non-negative timeout wins and -1 means wait forever. Example: -1 and
            // 500 give 500.
            if (t >= 0 && (timeout < 0 || t < timeout)) timeout = t;
        }
        firstFd.push_back(fds.size());
        const int ready = poll(fds.data(), fds.size(), timeout);
        if (!running_) break;
        if (ready > 0 && (fds[0].revents & POLLIN)) {
            std::uint64_t value = 0;
            // Reading resets the counter; without it poll would report the eventfd ready forever.
            [[maybe_unused]] const ssize_t n = ::read(wakeFd_, &value, sizeof(value));
        }
        for (std::size_t i = 0; i < backends_.size(); ++i) {
            if (ready > 0)
                backends_[i]->handlePollFds(&fds[firstFd[i]], firstFd[i + 1] - firstFd[i]);
            // onWake runs on every pass, whether poll returned on data, a timeout or a wake; this
            // is what drives timed retries.
            backends_[i]->onWake();
        }
        std::deque<QueuedInput> queued;
        {
            std::lock_guard lock(queueMutex_);
            // The queue is swapped out under the lock and delivered outside it, so input queued
            // during a callback waits for the next pass instead of deadlocking.
            queued.swap(queue_);
        }
        for (const auto& input : queued)
            deliverInput(input.from, input.data.data(), input.data.size());
    }
}

int NexlinkService::count(const NxSelector& selector) {
    std::lock_guard lock(lifecycleMutex_);
    int total = 0;
    for (auto& b : backends_) total += b->countMatching(selector);
    return total;
}

int NexlinkService::write(const NxSelector& selector, const std::uint8_t* data, std::size_t size,
                          bool everyKeyboard) {
    std::lock_guard lock(lifecycleMutex_);
    int sent = 0;
    for (auto& b : backends_) {
        sent += b->writeOutput(selector, data, size, everyKeyboard);
        // For a single-keyboard write, the first backend that sent anything ends the loop.
        if (sent > 0 && !everyKeyboard) break;
    }
    if (debug_ > 0)
        std::fprintf(stderr, "nexlink: output of %zu bytes to %d collection(s)\n", size, sent);
    return sent;
}

int NexlinkService::setFeature(const NxSelector& selector, const std::uint8_t* data,
                               std::size_t size) {
    std::lock_guard lock(lifecycleMutex_);
    for (auto& b : backends_)
        if (const int n = b->setFeature(selector, data, size); n > 0) return n;
    return 0;
}

int NexlinkService::getFeature(const NxSelector& selector, std::uint8_t* data, std::size_t size) {
    std::lock_guard lock(lifecycleMutex_);
    for (auto& b : backends_)
        if (const int n = b->getFeature(selector, data, size); n > 0) return n;
    return 0;
}

std::uint32_t NexlinkService::addRequest(const NxSelector& selector, NxNotifyProc callback,
                                         std::uint32_t code) {
    // count() takes lifecycleMutex_, so it runs before requestsMutex_ is taken. The result becomes
    // the baseline that presenceChanged compares against.
    const int now = count(selector);
    std::lock_guard lock(requestsMutex_);
    const std::uint32_t id = nextUnitId_++;
    requests_[id] = Request{selector, callback, code, now};
    return id;
}

std::uint32_t NexlinkService::newUnitId() {
    std::lock_guard lock(requestsMutex_);
    return nextUnitId_++;
}

int NexlinkService::deleteRequest(std::uint32_t unitId) {
    // A callback already under way on the poll thread may still finish after this returns;
    // waiting for it could deadlock a caller that the callback itself waits for.
    std::lock_guard lock(requestsMutex_);
    return requests_.erase(unitId) > 0 ? 1 : 0;
}

int NexlinkService::deleteRequestsOf(const void* handle) {
    std::lock_guard lock(requestsMutex_);
    // Every request registered with that callback is removed, not just the first.
    const auto removed = std::erase_if(requests_, [handle](const auto& entry) {
        return reinterpret_cast<const void*>(entry.second.callback) == handle;
    });
    return static_cast<int>(removed);
}

void NexlinkService::notify(NxNotifyProc callback, std::uint32_t kind, std::uint32_t code,
                            std::uint32_t count, const std::uint8_t* data) {
    // The memory a callback reads: valid for the duration of the call.
    std::uint8_t notification[16] = {};
    std::uint8_t requestInfo[24] = {};
    std::uint8_t inputRecord[40] = {};
    putLe32(notification, kind);
    putPointer(notification + 8, requestInfo);
    putLe32(requestInfo, code);
    putLe32(requestInfo + 4, count);
    putPointer(requestInfo + 8, data);
    putPointer(requestInfo + 16, inputRecord);
    // Offset 28 is not 8-byte aligned; putPointer's memcpy allows that.
    putPointer(inputRecord + 28, data);
    callback(notification);
}

void NexlinkService::deliverInput(const CollectionId& from, const std::uint8_t* data,
                                  std::size_t size) {
    // Matching requests are copied under the lock and called without it, so a callback may delete
    // its own request without deadlocking.
    std::vector<Request> targets;
    {
        std::lock_guard lock(requestsMutex_);
        for (const auto& [id, request] : requests_)
            if (request.callback && selectorMatches(request.selector, from))
                targets.push_back(request);
    }
    // The callback gets its own copy: it may keep reading it until it returns.
    const std::vector<std::uint8_t> copy(data, data + size);
    for (const Request& request : targets)
        notify(request.callback, NX_NOTIFY_INPUT, request.code, static_cast<std::uint32_t>(size),
               copy.data());
}

void NexlinkService::queueInput(const CollectionId& from, const std::uint8_t* data,
                                std::size_t size) {
    {
        std::lock_guard lock(queueMutex_);
        // The report is copied because the caller's buffer may be gone by the time the poll thread
        // delivers it.
        queue_.push_back({from, std::vector<std::uint8_t>(data, data + size)});
    }
    wake();
}

void NexlinkService::presenceChanged() {
    std::vector<std::pair<Request, int>> targets;
    {
        std::lock_guard lock(requestsMutex_);
        for (auto& [id, request] : requests_) {
            // Only requests on the configuration collection track the keyboard count.
            if (!request.callback || !addressesConfiguration(request.selector)) continue;
            int now = 0;
            for (auto& b : backends_) now += b->countMatching(request.selector);
            if (now == request.lastCount) continue;
            // lastCount is updated under the lock, so a repeated call with no real change notifies
            // nobody.
            request.lastCount = now;
            targets.emplace_back(request, now);
        }
    }
    if (debug_ > 0) std::fprintf(stderr, "nexlink: keyboards changed\n");
    for (const auto& [request, now] : targets)
        notify(request.callback, NX_NOTIFY_COUNT, request.code, static_cast<std::uint32_t>(now),
               nullptr);
}

}  // namespace tessera::nexlink
