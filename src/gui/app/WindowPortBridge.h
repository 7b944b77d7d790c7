#pragma once
// The device side's way into the main window: each call becomes a private message or a
// window operation queued to the window's thread. The "send" calls wait until the window
// has handled them, as a synchronous message does; once close() has been called (the
// window is shutting down) nothing more is queued and every waiting call returns at once,
// so no worker thread can hang on a window that no longer handles messages.

#include <QPointer>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "core/device/MainWindowPort.h"

namespace tessera {

class CTesseraDlg;

class WindowPortBridge : public MainWindowPort {
  public:
    explicit WindowPortBridge(CTesseraDlg& window);

    void sendProfile() override;
    void sendDeviceLost() override;
    void sendLed() override;
    void postOpen() override;
    void hideMainWindow() override;
    void setTrayIcon(int iconId) override;
    void armReloadTimer() override;
    void showBank(bool bankB) override;
    void showMessage(std::string_view textKey) override;

    void close();

  private:
    // Runs `work` on the window's thread and waits for it (or for close()).
    void send(std::function<void()> work);
    void post(std::function<void()> work);

    QPointer<CTesseraDlg> window_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool closed_ = false;
};

}  // namespace tessera
