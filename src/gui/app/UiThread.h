#pragma once
// Running a piece of work on the thread that owns a window, from any thread. From that
// thread itself it runs at once; from another it waits until the window's thread has run it.

#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <utility>

namespace tessera {

template <class Work>
void runOnUiThread(QObject* context, Work&& work) {
    if (QThread::currentThread() == context->thread()) {
        work();
    } else {
        QMetaObject::invokeMethod(context, std::forward<Work>(work), Qt::BlockingQueuedConnection);
    }
}

}  // namespace tessera
