#pragma once
// Running a piece of work on the thread that owns a window, from any thread. From that
// thread itself it runs at once; from another it waits until the window's thread has run it.
//
// Work queued to another thread goes through queuedWork(): Qt's event queues order it after
// the code that queued it (and a blocking call's return after it), but Qt is not built with
// ThreadSanitizer, which does not see the locks inside them. In a ThreadSanitizer build
// queuedWork() names that order to it; elsewhere it is the work itself.

#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <utility>

#if defined(__SANITIZE_THREAD__)
#define TESSERA_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TESSERA_THREAD_SANITIZER 1
#endif
#endif
#ifdef TESSERA_THREAD_SANITIZER
#include <sanitizer/tsan_interface.h>
#endif

namespace tessera {

namespace handoff {
#ifdef TESSERA_THREAD_SANITIZER
// One order for every hand-off, as there is one event queue per thread.
inline char order;
inline void release() {
    __tsan_release(&order);
}
inline void acquire() {
    __tsan_acquire(&order);
}
#else
inline void release() {}
inline void acquire() {}
#endif
}  // namespace handoff

// `work`, to be queued to another thread: its storage, as the queue holds it, is ordered
// before its run, and its run before that storage is freed (by either thread).
template <class Work>
auto queuedWork(Work work) {
#ifdef TESSERA_THREAD_SANITIZER
    // Captured last, so that each move of the work into the queue's storage ends here.
    struct Moved {
        Moved() = default;
        Moved(Moved&&) noexcept { handoff::release(); }
        ~Moved() { handoff::acquire(); }
    };
    return [work = std::move(work), moved = Moved{}]() mutable {
        handoff::acquire();
        work();
        handoff::release();
    };
#else
    return work;
#endif
}

template <class Work>
void runOnUiThread(QObject* context, Work&& work) {
    if (QThread::currentThread() == context->thread()) {
        work();
    } else {
        QMetaObject::invokeMethod(context, queuedWork([&work] { work(); }),
                                  Qt::BlockingQueuedConnection);
        handoff::acquire();
    }
}

}  // namespace tessera
