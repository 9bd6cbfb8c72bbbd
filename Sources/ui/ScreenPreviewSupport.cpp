/*
 * Gives previews a common setting: a default look, a drawn picture, a scratch folder and ways to
 * let a window come to rest. The waiting functions run the event loop on the calling thread,
 * either for a fixed number of rounds or against a timer. A preview installs the look, shows its
 * root and then settles or waits.
 */
#include "ScreenPreviewSupport.h"

#include "KRUIBuilder.h"
#include "MPUIManager.h"
#include "NavigationBarCustomHeight.h"
#include "platform/Scheduler.h"
#include "platform/StandardPaths.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Window.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>

namespace demo {

void installDefaultBuilder()
{
    auto &manager = MPUIManager::sharedManager();
    const int idiom = KRUIBuilder::currentDeviceIdiom();
    // The bar height is set on each call, while a default builder that is already there is kept.
    NavigationBarCustomHeight::install();
    if (!manager.defaultUIBuilder())
        manager.setDefaultUIBuilder(KRUIBuilder::initForDeviceIdiom<KRUIBuilder>(idiom));
}

// A landscape or portrait picture: sky, sun, hills and a lake.
QImage demoPhoto(bool landscape)
{
    const QSize size = landscape ? QSize(1200, 800) : QSize(800, 1200);
    QImage photo(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&photo);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(58, 123, 213));
    sky.setColorAt(0.6, QColor(250, 204, 140));
    // A new QImage holds undefined pixels. The opaque sky covers the whole picture, so no clearing
    // is needed first.
    painter.fillRect(photo.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 236, 170));
    painter.drawEllipse(QPointF(size.width() * 0.72, size.height() * 0.35), size.width() * 0.08, size.width() * 0.08);
    painter.setBrush(QColor(46, 110, 72));
    QPolygonF hills;
    // Five points form the ridge from left to right, and the two bottom corners close the shape.
    hills << QPointF(0, size.height() * 0.62) << QPointF(size.width() * 0.3, size.height() * 0.48)
          << QPointF(size.width() * 0.55, size.height() * 0.6) << QPointF(size.width() * 0.8, size.height() * 0.5)
          << QPointF(size.width(), size.height() * 0.6) << QPointF(size.width(), size.height())
          << QPointF(0, size.height());
    painter.drawPolygon(hills);
    painter.setBrush(QColor(70, 140, 190));
    // Drawn last, so the water covers the foot of the hills: on an 800 high picture it starts at
    // 624 and is 176 high.
    painter.drawRect(QRectF(0, size.height() * 0.78, size.width(), size.height() * 0.22));
    return photo;
}

QString demoFolder(const QString &name, bool emptied)
{
    const QString folder = platform::StandardPaths::temporaryDirectory() + QLatin1Char('/') + name;
    // Removing the contents takes the folder away too, so mkpath has to come after it.
    if (emptied)
        QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder;
}

QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void showRoot(platform::ui::Window &window, const std::shared_ptr<platform::ui::ViewController> &root)
{
    window.setRootViewController(root);
    window.makeKeyAndVisible();
}

void settle(platform::ui::Window &window)
{
    // One round may post further events, hence several. Layout comes last so that it sees what the
    // events and finished animations changed.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    platform::ui::Animation::finishAll();
    window.layoutIfNeeded();
}

void settle(platform::ui::Window &window, platform::ManualScheduler &clock)
{
    // Five steps of 500 ms move the clock on by 2.5 seconds in all, with events handled before
    // each step.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        clock.advance(std::chrono::milliseconds(500));
    }
    window.layoutIfNeeded();
}

void processEventsFor(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    // The 20 ms limit on each call lets the elapsed time be checked often even while events keep
    // coming.
    while (timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool processEventsUntil(const std::function<bool()> &done, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    // Asked once before any event is handled, so a condition that already holds answers true even
    // with a time of 0.
    bool finished = done();
    while (!finished && timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        finished = done();
    }
    return finished;
}

void waitForPage(const std::function<bool()> &done, int leastMilliseconds, int mostMilliseconds)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < mostMilliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // The condition is asked in each round but ends the wait only after the least time. The
        // caller is not told whether it was met or the most time ran out.
        if (done() && waited.elapsed() > leastMilliseconds)
            break;
    }
}

} // namespace demo
