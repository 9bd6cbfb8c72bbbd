#include "KRApplicationMain.h"

#include "KRApplicationDelegate.h"
#include "KRHomeScreenController.h"
#include "KRRootViewController.h"
#include "KRWelcomeScreenController.h"

#include "Sources/settings/KRAppServicesBinding.h"
#include "Sources/ui/KRNavigationController.h"
#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/MPUIManager.h"
#include "Sources/ui/NavigationBarCustomHeight.h"
#include "Spoolcraft/PrintService/core/GBPDFLibrary.h"
#include "Spoolcraft/PrintService/core/GBPrintingEnvironment.h"
#include "Spoolcraft/PrintService/core/KRPrinterStateSaver.h"
#include "platform/Dispatch.h"
#include "platform/OpenURLChannel.h"
#include "platform/URLSchemeHandlers.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/web/WebView.h"

#include <QtCore/QEvent>
#include <QtCore/QMetaObject>
#include <QtCore/QPromise>
#include <QtGui/QGuiApplication>
#include <QtGui/QImageReader>
#include <QtNetwork/QSslConfiguration>

KRApplicationMain::KRApplicationMain(platform::Application *application)
    : m_delegate(std::make_unique<KRApplicationDelegate>(application))
{ }

KRApplicationMain::~KRApplicationMain() = default;

bool KRApplicationMain::openURL(const QUrl &url, QString *refusalReason)
{
    const QString reason = KRAppServicesBinding::urlRefusalReason(url);
    if (m_delegate->applicationOpenURL(url, QString()))
        return true;
    if (refusalReason)
        *refusalReason = reason;
    return false;
}

bool KRApplicationMain::listenForOpenedURLs(RefusalReporter reporter, QString *error)
{
    m_openURLChannel = std::make_unique<platform::OpenURLChannel>([this, reporter](const QUrl &url) {
        QString reason;
        if (openURL(url, &reason))
            return true;
        if (reporter)
            reporter(url, reason);
        return false;
    });
    // Another start with nothing to open brings this one's window forward instead of running twice.
    m_openURLChannel->setActivationHandler([this] {
        if (platform::ui::Window *shown = window()) {
            if (shown->isMinimized())
                shown->showNormal();
            shown->raise();
            shown->activateWindow();
        }
    });
    if (m_openURLChannel->listen())
        return true;
    if (error)
        *error = m_openURLChannel->errorString();
    m_openURLChannel.reset();
    return false;
}

namespace {

class EngineLoadAfterFirstFrame : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(this, [this] {
                platform::WebView::loadEngineInBackground();
                deleteLater();
            }, Qt::QueuedConnection);
        }
        return false;
    }
};

} // namespace

void KRApplicationMain::launch()
{
    // Photos and document images of up to 64 million pixels are decoded for printing (four bytes
    // each); Qt's own limit of 128 MB would refuse a 48-megapixel photo.
    constexpr int ImageDecodingMegabytes = 256;
    if (QImageReader::allocationLimit() < ImageDecodingMegabytes)
        QImageReader::setAllocationLimit(ImageDecodingMegabytes);
    NavigationBarCustomHeight::install();
    // The first document opened would otherwise wait for the PDF library's settings.
    GBPDFLibrary::keepSettingsInBackground();
    // Nor the first request for the TLS library's loading and its default configuration.
    prepareTLSInBackground();
    // Nor the print progress screen, which asks whether other programs are installed, for the
    // desktop's tables of programs.
    platform::readURLSchemeHandlersInBackground();
    // Nor the first printer listed, for the making of the store of printers' names.
    KRPrinterStateSaver::prepareStoreInBackground();
    // Spools and downloads that runs which crashed or were killed left in the printing folder go;
    // those of runs still going (the one other starts hand over to, beside a screenshot) stay.
    GBPrintingEnvironment::removeTemporaryFilesOfEndedRuns();
    auto *window = new platform::ui::Window;
    window->setWindowTitle(QStringLiteral("Orvio"));
    window->setRootViewController(std::make_shared<KRRootViewController>());
    m_delegate->setWindow(window);
    m_delegate->applicationDidFinishLaunchingWithOptions();
    window->makeKeyAndVisible();
    // Once the first frame is drawn, the web engine's libraries are mapped in the background, so
    // the first page, message or note does not wait for them.
    window->installEventFilter(new EngineLoadAfterFirstFrame(window));
    // Screens from which web-rendered content is opened start the engine as they appear.
    platform::WebView::setStartsEngineAhead(true);
    // The device turns when the screen does.
    platform::ui::Application::shared().followScreen(QGuiApplication::primaryScreen());
}

QFuture<void> KRApplicationMain::prepareTLSInBackground()
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    // The shared queue, not Qt's global pool, which the interface thread's painting waits on.
    platform::Dispatch::async([promise] {
        QSslConfiguration::defaultConfiguration();
        promise->finish();
    });
    return promise->future();
}

platform::ui::Window *KRApplicationMain::window() const
{
    return m_delegate->window();
}

KRRootViewController *KRApplicationMain::rootViewController() const
{
    platform::ui::Window *shown = window();
    return shown ? qobject_cast<KRRootViewController *>(shown->rootViewController()) : nullptr;
}

void KRApplicationMain::showHomeScreen(platform::ui::Window &window)
{
    NavigationBarCustomHeight::install();
    MPUIManager::sharedManager().setDefaultUIBuilder(
        KRUIBuilder::initForDeviceIdiom<KRUIBuilder>(KRUIBuilder::currentDeviceIdiom()));
    window.setRootViewController(KRHomeScreenController::homeScreenController());
    window.makeKeyAndVisible();
}

void KRApplicationMain::showWelcomeScreen(platform::ui::Window &window)
{
    NavigationBarCustomHeight::install();
    MPUIManager::sharedManager().setDefaultUIBuilder(
        KRUIBuilder::initForDeviceIdiom<KRUIBuilder>(KRUIBuilder::currentDeviceIdiom()));
    const auto welcome = KRWelcomeScreenController::welcomeScreenController();
    welcome->setShouldShowSignInButton(true);
    // On phones the flow lives in a navigation controller whose bar it hides.
    if (MPUIBuilder::isTablet())
        window.setRootViewController(welcome);
    else
        window.setRootViewController(std::make_shared<KRNavigationController>(welcome));
    window.makeKeyAndVisible();
}
