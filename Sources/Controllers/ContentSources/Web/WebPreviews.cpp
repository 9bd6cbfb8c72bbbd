/*
 * Builds the browser screen in a given window in one of four named states and registers those
 * names for the preview registry. showWebScreen redirects the data folder before it first asks for
 * the URL prompter, then puts a browser into the tablet's or the phone's container. Except for the
 * start state, it loads a page written to a demo folder. After the wait for loading, the error and
 * suggestion states are laid over the finished page, so they must come last.
 */
#include "WebPreviews.h"
#include "Sources/Controllers/ContentSources/Web/KRWebToolbarControllerBase.h"
#include "Sources/Controllers/ContentSources/Web/KRWebURLPrompter.h"
#include "Sources/Controllers/ContentSources/Web/KRWebViewController.h"
#include "Sources/Controllers/ContentSources/Web/KRiPadWebToolbarController.h"
#include "Sources/Controllers/ContentSources/Web/KRiPhoneWebToolbarController.h"
#include "Sources/ui/KRColumnViewController.h"
#include "Sources/ui/KRNavigationController.h"
#include "Sources/ui/MPUIBuilder.h"
#include "Sources/ui/MPUIManager.h"
#include "Sources/ui/ScreenPreviewRegistry.h"
#include "Sources/ui/ScreenPreviewSupport.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/StandardPaths.h"
#include "platform/ui/Animation.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

namespace demo {

using namespace platform::ui;

namespace {

// A page of the run's own, in a folder of the run's own.
QUrl makeDemoWebPage()
{
    const QString folder = demoFolder(QStringLiteral("web-demo"), true);
    QFile page(folder + QStringLiteral("/index.html"));
    // When the file cannot be opened the writing is skipped, yet the URL is still returned.
    if (page.open(QIODevice::WriteOnly)) {
        page.write("<!DOCTYPE html><html><head><meta charset='utf-8'><title>Garden Club News</title>"
                   "<style>body{font-family:sans-serif;margin:16px;color:#333}h1{color:#2a6f3c;font-size:26px}"
                   ".card{background:#eef5ec;border-radius:8px;padding:12px;margin:12px 0}"
                   "a{color:#1a5fb4}</style></head><body>"
                   "<h1>Garden Club News</h1><p>Spring planting starts this weekend. Bring gloves and seeds.</p>"
                   "<div class='card'><b>Saturday</b><br>Tomatoes, beans and herbs in the north beds.</div>"
                   "<div class='card'><b>Sunday</b><br>Compost workshop at the shed, 10:00.</div>"
                   "<p><a href='schedule.pdf'>Download the season schedule (PDF)</a></p></body></html>");
        page.close();
    }
    return QUrl::fromLocalFile(folder + QStringLiteral("/index.html"));
}

// The condition asks for a web view as well as for the end of loading, since the view may not
// exist at first. Layout follows the wait so that it works with the loaded page.
void waitForDemoPage(KRWebViewController *browser, platform::ui::Window &window)
{
    // The engine loads and draws on its own threads; the run waits for it, a few seconds at most.
    waitForPage([browser] { return browser->webView() && !browser->webView()->isLoading(); }, 2500, 8000);
    window.layoutIfNeeded();
}

} // namespace

QStringList webScreenNames()
{
    // The same list feeds the registry and the check in showWebScreen. "web-browser" has no branch
    // of its own there: it is the loaded page with nothing added.
    return { QStringLiteral("web-start"), QStringLiteral("web-browser"), QStringLiteral("web-error"),
        QStringLiteral("web-suggestions") };
}

bool showWebScreen(platform::ui::Window &window, const QString &name)
{
    // An unknown name is turned down before the environment, the history or the window is touched.
    if (!webScreenNames().contains(name))
        return false;
    installDefaultBuilder();
    // The run's history lives in a folder of its own, never the user's.
    qputenv("XDG_DATA_HOME",
        QFile::encodeName(platform::StandardPaths::temporaryDirectory() + QStringLiteral("/web-demo-data")));
    const bool firstState = name == QLatin1String("web-start");
    if (firstState) {
        // Nothing remembered yet: the first opening shows the start page the application ships.
        if (KRWebURLPrompter *prompter = KRWebURLPrompter::defaultPrompter())
            prompter->removeAllURLs();
    }
    // The start state writes no page and keeps an empty URL; the loading step below is skipped for
    // it, which leaves the browser to its own opening page.
    const QUrl page = firstState ? QUrl() : makeDemoWebPage();
    // The window keeps the screen; it goes with the window, while the engine's widgets still stand.
    const auto browser = std::make_shared<KRWebViewController>();
    // Both containers take the same browser; only the frame around it differs.
    const bool tablet = MPUIBuilder::isTablet();
    std::shared_ptr<ViewController> root;
    if (tablet)
        root = std::make_shared<KRColumnViewController>(browser);
    else
        root = std::make_shared<KRNavigationController>(browser);
    showRoot(window, root);
    // Lets events queued by showing the root run before the toolbar and the page are worked on.
    QCoreApplication::processEvents();
    if (!firstState) {
        browser->toolbarController()->setURL(page);
        browser->loadURL(page);
    }
    waitForDemoPage(browser.get(), window);
    browser->setupUIForLoadedPage();
    // The cast is not checked at run time: it relies on the browser's toolbar deriving from
    // KRWebToolbarControllerBase, as the phone and tablet toolbars do.
    auto *toolbar = static_cast<KRWebToolbarControllerBase *>(browser->toolbarController());
    // The page is a file the run wrote; the bar shows the address such a page would have on the web.
    if (!firstState)
        toolbar->setURL(QUrl(QStringLiteral("https://gardenclub.example/news")));
    if (name == QLatin1String("web-error")) {
        // The page has already loaded by now, so the error screen replaces a finished page and not
        // one still on its way.
        browser->showError(platform::makeError(platform::Error::URLDomain, -1003,
                               QStringLiteral("A server with the specified hostname could not be found.")),
            QUrl(QStringLiteral("http://no-such-host.example/")));
    } else if (name == QLatin1String("web-suggestions")) {
        if (KRWebURLPrompter *prompter = KRWebURLPrompter::defaultPrompter()) {
            // Emptied first, so the list holds just the four addresses below however often this
            // screen is shown.
            prompter->removeAllURLs();
            // The addresses are decoded as UTF-8 because one host contains a non-ASCII letter.
            // They must be remembered before the typed change below: the phone's toolbar shows no
            // list when nothing is remembered.
            for (const char *address : { "https://gardenclub.example/news", "https://seeds.example/catalogue",
                     "http://weather.example/today", "https://bücher.example/garden" })
                prompter->rememberURL(KRWebToolbarControllerBase::URLForAddress(QString::fromUtf8(address)));
        }
        QGuiApplication::clipboard()->setText(QStringLiteral("https://compost.example/guide"));
        platform::ui::TextField *field = toolbar->addressTextField();
        field->becomeFirstResponder();
        // The hooks are called by hand, so the state does not depend on the field reporting its
        // focus. If focus has already begun editing, the phone's toolbar ignores most of this
        // second call through its m_editing guard.
        toolbar->textFieldShouldBeginEditing(field);
        toolbar->textFieldShouldChangeCharacters(field, 0, 0, QStringLiteral("g"));
        // Brings the widening and the list's fade to their end, so the window shows the final
        // state and not a frame in between.
        platform::ui::Animation::finishAll();
    }
    window.layoutIfNeeded();
    QCoreApplication::processEvents();
    return true;
}

} // namespace demo

void registerWebPreviews()
{
    // The names become available only after this call; the registry gets the function's address,
    // and no screen is built yet.
    auto &registry = ScreenPreviewRegistry::shared();
    registry.add(QStringLiteral("web"), demo::webScreenNames(), &demo::showWebScreen);
}
