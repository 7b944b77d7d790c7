// The toolkit's own cost of what the lighting preview asks of it: a frameless translucent
// window of the main window's size whose keyboard-sized child is repainted every 50 ms, the
// timer started again after each tick. The child draws nothing (or, with "copy", one copy of
// a picture of its size), so the CPU this process takes is the floor under the program's
// preview figure on the same display. bench/lighting_preview_cpu.sh runs and measures it.
//   bench_repaint_floor [nothing|copy]     (anything but "copy" draws nothing)
#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

namespace {

// About the keyboard surface's size and place in the main window.
constexpr QRect kSurface(115, 130, 1000, 260);
constexpr QSize kWindow(1100, 680);
constexpr int kPeriodMs = 50;

class Surface : public QWidget {
  public:
    Surface(QWidget* parent, bool copy) : QWidget(parent) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        if (copy) {
            picture_ = QImage(kSurface.size(), QImage::Format_ARGB32_Premultiplied);
            picture_.fill(QColor(24, 28, 36));
        }
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (!picture_.isNull()) p.drawImage(0, 0, picture_);
    }

  private:
    QImage picture_;
};

class Window : public QWidget {
  protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(16, 20, 28)); }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool copy = argc > 1 && qstrcmp(argv[1], "copy") == 0;
    Window window;
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.setAttribute(Qt::WA_TranslucentBackground);
    window.resize(kWindow);
    Surface surface(&window, copy);
    surface.setGeometry(kSurface);
    QTimer tick;
    tick.setSingleShot(true);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        surface.update();
        tick.start(kPeriodMs);
    });
    tick.start(kPeriodMs);
    window.show();
    return app.exec();
}
