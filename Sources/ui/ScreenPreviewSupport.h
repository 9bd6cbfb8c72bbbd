#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <functional>
#include <memory>

namespace platform {
class ManualScheduler;
}
namespace platform::ui {
class ViewController;
class Window;
} // namespace platform::ui

// What the screen previews of every library set up alike.
namespace demo {

// The application's default look for the device, as the root screen installs it.
void installDefaultBuilder();

// A landscape or portrait picture: sky, sun, hills and a lake.
QImage demoPhoto(bool landscape);

// A folder of the run's own by that name under the temporary folder, made if missing; emptied first
// when asked.
QString demoFolder(const QString &name, bool emptied = false);

// The image as PNG bytes.
QByteArray pngBytes(const QImage &image);

// The controller as the window's root, shown.
void showRoot(platform::ui::Window &window, const std::shared_ptr<platform::ui::ViewController> &root);

// A few rounds of events, animations finished, laid out.
void settle(platform::ui::Window &window);
// A few rounds of events with the clock moved on half a second after each, laid out.
void settle(platform::ui::Window &window, platform::ManualScheduler &clock);

// Events for the time given.
void processEventsFor(int milliseconds);
// Events until done answers true or the time given has passed; what done answers last.
bool processEventsUntil(const std::function<bool()> &done, int milliseconds);
// Events while a web engine loads and draws on its own threads: until done answers true once the
// least time has passed, or the most time has.
void waitForPage(const std::function<bool()> &done, int leastMilliseconds, int mostMilliseconds);

} // namespace demo
