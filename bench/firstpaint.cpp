#include "firstpaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QMetaObject>
#include <QWidget>

#include <unistd.h>

namespace bench {

namespace {

class FirstPaintFilter : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            // Queued: runs after this paint pass has painted the children
            // (the pictures) and flushed the window to the screen.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [] {
                    // For finding where the memory goes: the mappings as
                    // they stand at the first paint.
                    const QByteArray smaps = qgetenv("DORVENYA_BENCH_SMAPS");
                    if (!smaps.isEmpty()) {
                        QFile in(QStringLiteral("/proc/self/smaps"));
                        QFile out(QString::fromLocal8Bit(smaps));
                        if (in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly))
                            out.write(in.readAll());
                    }
                    const char byte = 1;
                    (void)!::write(3, &byte, 1);
                    ::_exit(0);
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    bool m_seen = false;
};

} // namespace

void exitAfterFirstPaint(QWidget* window) {
    window->installEventFilter(new FirstPaintFilter(window));
}

} // namespace bench
