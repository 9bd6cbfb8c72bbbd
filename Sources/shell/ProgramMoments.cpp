/*
 * Reports start-up moments, each at most once, from a paint event filter on the window and a
 * delegate on the printers manager. Both watchers end in report(), which drops repeats, so they
 * may call it freely.
 */
#include "ProgramMoments.h"

#include "Spoolcraft/PrintService/core/GBPrintersManager.h"
#include "platform/ui/Window.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QMetaObject>
#include <QtCore/QSet>
#include <QtCore/QtGlobal>

#include <cstdio>
#include <ctime>

namespace {

// The window's first paint; the frame is flushed before the loop turns again, when the moment is
// written.
class FirstFrameWatcher : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            // Taken off at the first paint, so later paints can't queue a second report and a
            // second delete.
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [this] {
                    ProgramMoments::report("first-frame");
                    delete this;
                },
                Qt::QueuedConnection);
        }
        // The event is only observed: returning true would keep the window from painting.
        return false;
    }
};

class PrintersWatcher : public GBPrintersManagerDelegate
{
public:
    void check(GBPrintersManager *manager)
    {
        if (!manager->printers().isEmpty())
            ProgramMoments::report("printer-listed");
        if (manager->currentPrinter())
            ProgramMoments::report("printer-current");
    }
    void printersManagerPrinterAvailabilityDidChange(GBPrintersManager *manager, const GBPrinter::Ptr &, qint32) override
    {
        check(manager);
    }
    void printersManagerCurrentPrinterDidChange(
        GBPrintersManager *manager, const GBPrinter::Ptr &, const GBPrinter::Ptr &, qint32) override
    {
        check(manager);
    }
};

} // namespace

bool ProgramMoments::enabled()
{
    // Read once; later changes to the variable have no effect.
    static const bool on = [] {
        const QByteArray value = qgetenv("ORVIO_MOMENTS");
        return !value.isEmpty() && value != "0";
    }();
    return on;
}

void ProgramMoments::report(const char *name)
{
    if (!enabled())
        return;
    // The set has no lock, so calls must not overlap on several threads.
    static QSet<QByteArray> told;
    if (told.contains(name))
        return;
    told.insert(name);
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Whole microseconds: 12 s and 345678901 ns print as 12345678.
    std::fprintf(stderr, "orvio-moment %s %lld\n", name, (long long)now.tv_sec * 1000000 + now.tv_nsec / 1000);
    std::fflush(stderr);
}

void ProgramMoments::watchStart(platform::ui::Window &window)
{
    if (!enabled())
        return;
    // The watcher has no parent and deletes itself after its report.
    window.installEventFilter(new FirstFrameWatcher);
    // Lives for the process, as the manager does.
    static PrintersWatcher printers;
    GBPrintersManager &manager = GBPrintersManager::defaultManager();
    manager.addDelegate(&printers);
    // Printers may be known before the delegate was added; without this check they would go
    // unreported until the next change.
    printers.check(&manager);
}
