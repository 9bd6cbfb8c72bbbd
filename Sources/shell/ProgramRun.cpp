#include "ProgramRun.h"

#include "Spoolcraft/PrintService/core/GBPrintableFileCheck.h"
#include "platform/Device.h"
#include "platform/Dispatch.h"
#include "platform/StandardPaths.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Font.h"
#include "platform/ui/MapTileLoader.h"
#include "platform/ui/Window.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <map>
#include <optional>

ProgramRun::Leftovers::~Leftovers()
{
    const QDeadlineTimer deadline(10000);
    while (platform::Dispatch::isRunningWork() && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        platform::Dispatch::waitForQueues(5);
    }
    // Objects handed to deleteLater() outside a running event loop (the window's views as it goes,
    // a screen drawn without one) are deleted here: outside exec() nothing else deletes them, and
    // discarding the posted events below would leave them, and what they own, alive past the
    // application.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::removePostedEvents(nullptr);
}

namespace {

constexpr const char *HomeVariables[] = { "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR" };

// Each variable's value before the first private home, none when it was unset.
std::map<QByteArray, std::optional<QByteArray>> &homeBefore()
{
    static std::map<QByteArray, std::optional<QByteArray>> before;
    return before;
}

} // namespace

std::unique_ptr<QTemporaryDir> ProgramRun::usePrivateHome()
{
    if (homeBefore().empty())
        for (const char *variable : HomeVariables)
            homeBefore()[variable] = qEnvironmentVariableIsSet(variable) ? std::optional(qgetenv(variable)) : std::nullopt;
    auto home = std::make_unique<QTemporaryDir>(
        platform::StandardPaths::temporaryDirectory() + QStringLiteral("/screen-XXXXXX"));
    if (home->isValid()) {
        for (const char *variable : HomeVariables) {
            const QString folder = home->filePath(QString::fromLatin1(variable).toLower());
            QDir().mkpath(folder);
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            qputenv(variable, QFile::encodeName(folder));
        }
    }
    return home;
}

void ProgramRun::leavePrivateHome()
{
    for (const auto &[variable, value] : homeBefore()) {
        if (value)
            qputenv(variable.constData(), *value);
        else
            qunsetenv(variable.constData());
    }
}

void ProgramRun::setUp(bool tablet, bool screenshot)
{
    GBPrintableFileCheck::silencePDFLibraryMessages();
    QApplication::setFont(platform::ui::Font::systemFont(17));
    // The window is the device's screen in points: a phone of 375 by 667, or a tablet of 1024 by 768.
    platform::Device &device = platform::Device::current();
    device.setUserInterfaceIdiom(
        tablet ? platform::Device::UserInterfaceIdiom::Pad : platform::Device::UserInterfaceIdiom::Phone);
    const QSizeF screen = tablet ? QSizeF(1024, 768) : QSizeF(375, 667);
    device.setMainScreen(screen, 2);
    // The interface starts in the orientation the screen's shape says: a wide screen is held in
    // landscape, a tall one upright.
    platform::ui::Application::shared().setDeviceOrientation(screen.width() > screen.height() ? 3 : 1);
    if (screenshot) {
        platform::ui::Animation::setMode(platform::ui::Animation::Mode::Immediate);
        // A caret blinking with the clock would make a shot depend on when it is taken: it stays shown.
        QApplication::setCursorFlashTime(0);
    }
    // Map tiles come from the network only for a person looking at the map.
    platform::ui::MapTileLoader::setOnlineTilesEnabled(!screenshot);
}

bool ProgramRun::saveScreenshot(platform::ui::Window &window, const QString &path)
{
    QCoreApplication::processEvents();
    if (window.saveScreenshot(path))
        return true;
    std::fprintf(stderr, "Could not write %s.\n", qPrintable(path));
    return false;
}
