#pragma once

// Road 4's walk: a new user's first visit of each storage service, from the home screen: "Cloud", the
// service's logo, its sign-in page in the browser (the stand-in's form, filled with the test
// account's name and password), the folder, the document, its preview and Print to the fake network printer; the printer's stream
// read back.
#include "ApplicationRoad.h"

#include "Sources/Controllers/ContentSources/Cloud/Facebook/KRFacebookPhotoView.h"
#include "Sources/Controllers/ContentSources/Cloud/KRAccountProviderPickerViewController.h"
#include "Sources/Controllers/ContentSources/Cloud/MPAccount.h"
#include "Sources/shell/KRApplicationDelegate.h"
#include "Sources/shell/KRApplicationMain.h"
#include "Sources/ui/KRPullToRefreshTableViewController.h"
#include "Sources/ui/KRPullToRefreshView.h"

#include "BoxServiceStandIn.h"
#include "DropboxServiceStandIn.h"
#include "FakeNetworkPrinter.h"
#include "GoogleDriveServiceStandIn.h"
#include "HtmlForm.h"
#include "NoteStoreStandIn.h"
#include "OneDriveServiceStandIn.h"
#include "SocialGraphStandIn.h"
#include "TestSupport.h"
#include "TryStandIns.h"

#include "platform/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

#include <QtCore/QBuffer>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace cloudroad {

using testsupport::FakeNetworkPrinter;
namespace trycontent = testsupport::trycontent;

class RoadCloudStorageTest : public testsupport::ApplicationRoad
{
protected:
    void TearDown() override
    {
        platform::ui::Application::shared().setUrlOpener(nullptr);
        ApplicationRoad::TearDown();
    }

    // The settings a person writes to point the application at the service.
    static void pointAt(const QVariantMap &defaults)
    {
        auto &userDefaults = platform::UserDefaults::standard();
        for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
            userDefaults.setObject(it.value(), it.key());
        userDefaults.synchronize();
    }

    // The desktop's browser, on loopback only: it opens the sign-in page, types the account's name
    // and password into its form and submits it, as a person would, and follows where the page
    // sends it: a loopback address is visited (the application listens there); a URL of the
    // application's own scheme goes to the `orvio` program, which hands it to the running
    // application, as the desktop does. The first `wrongPasswords` submissions carry a wrong
    // password; each refusal the page shows is kept.
    void installBrowser(const testsupport::SignInPage &account, int wrongPasswords = 0)
    {
        signInAccount = account.account();
        signInPassword = account.password();
        wrongPasswordsLeft = wrongPasswords;
        platform::ui::Application::shared().setUrlOpener([this](const QUrl &page) {
            pagesOpened << page;
            if ((page.scheme() != QLatin1String("http") && page.scheme() != QLatin1String("https"))
                || page.host() != QLatin1String("127.0.0.1"))
                return false;
            QMetaObject::invokeMethod(&browser, [this, page] { browse(page); }, Qt::QueuedConnection);
            return true;
        });
    }

    void browse(const QUrl &url, const QByteArray &formBody = QByteArray())
    {
        if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) {
            handOvers.push_back(startOrvio({ url.toString(QUrl::FullyEncoded) }));
            return;
        }
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply *reply = nullptr;
        if (formBody.isNull()) {
            reply = browser.get(request);
        } else {
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
            reply = browser.post(request, formBody);
        }
        QObject::connect(reply, &QNetworkReply::finished, &browser, [this, reply] { readPage(reply); });
    }

    // A page came: a redirect is followed, a form filled and submitted; anything else is noted.
    void readPage(QNetworkReply *reply)
    {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray body = reply->readAll();
        if (status >= 300 && status < 400 && reply->hasRawHeader("Location")) {
            browse(reply->url().resolved(QUrl::fromEncoded(reply->rawHeader("Location"))));
            return;
        }
        testsupport::HtmlForm form(body, reply->url());
        if (status == 200 && form.isValid() && form.method() == QLatin1String("post")) {
            const QString refusal = testsupport::HtmlForm::textOfClass(body, QStringLiteral("refusal"));
            if (!refusal.isEmpty())
                refusalsShown << refusal;
            const bool wrong = wrongPasswordsLeft > 0;
            wrongPasswordsLeft -= wrong ? 1 : 0;
            form.type(signInAccount, wrong ? signInPassword + QStringLiteral("x") : signInPassword);
            // A page that refuses the right password too is not submitted again and again.
            if (!wrong && !refusal.isEmpty() && ++rightPasswordRefusals > 1) {
                browserProblems << QStringLiteral("the page refused the right password");
                return;
            }
            browse(form.action(), form.encoded());
            return;
        }
        if (reply->url().host() == QLatin1String("127.0.0.1") && status == 200)
            return; // the application's own listener, which took the callback
        browserProblems << QStringLiteral("%1 from %2: %3")
                               .arg(status)
                               .arg(reply->url().toString(), QString::fromUtf8(body.left(300)));
    }

    // Every callback the browser handed to `orvio` was taken by the running application.
    void expectHandOversTaken()
    {
        for (const auto &orvio : handOvers) {
            ASSERT_NE(orvio, nullptr) << "the orvio program was not built";
            ASSERT_TRUE(testsupport::waitUntil([&] { return orvio->state() == QProcess::NotRunning; }, 60000));
            EXPECT_EQ(orvio->exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(orvio->exitCode(), 0) << orvio->readAll().constData();
        }
    }

    // The provider's logo on the add-account screen, tapped.
    void tapProvider(const QString &name)
    {
        platform::ui::TableView *table = nullptr;
        int row = -1;
        ASSERT_TRUE(testsupport::waitUntil([&] {
            for (auto *view : window().findChildren<platform::ui::TableView *>()) {
                auto *picker = dynamic_cast<KRAccountProviderPickerViewController *>(view->dataSource());
                if (!picker || !isShown(view))
                    continue;
                const auto &providers = picker->allowedCloudProviders();
                for (int i = 0; i < providers.size(); ++i)
                    if (providers[i]->providerName() == name) {
                        table = view;
                        row = i;
                    }
            }
            return table != nullptr;
        })) << "no " << qPrintable(name) << " on the add-account screen; shown: " << qPrintable(shownTextsJoined());
        const QRectF rect
            = table->convertRectToView(table->rectForRowAtIndexPath(platform::ui::IndexPath { 0, row }), nullptr);
        tapAt(rect.center().toPoint());
    }

    // The page shows the plan: the dark band over its top, the rest light.
    static void expectThePlan(const QImage &page)
    {
        const QImage top = page.copy(0, page.height() / 10, page.width(), page.height() / 5);
        const QImage bottom = page.copy(0, page.height() * 7 / 10, page.width(), page.height() / 5);
        EXPECT_GT(testsupport::inkShare(top), 0.5);
        EXPECT_LT(testsupport::inkShare(bottom), 0.05);
    }

    // The list around a view is still loading: "Loading..." shows over its rows, which move up
    // when it goes (half a second after the load), so a row seen then is not yet where a tap or a
    // shot finds it.
    static bool isInLoadingList(const QWidget *view)
    {
        for (const QWidget *w = view; w; w = w->parentWidget())
            if (const auto *table = qobject_cast<const platform::ui::TableView *>(w))
                if (const auto *list = dynamic_cast<const KRPullToRefreshTableViewController *>(table->dataSource()))
                    return list->isLoading();
        return false;
    }
    // The text of the row on show that names the item: its name, maybe with its count after it
    // ("Reports (1)"), in a list that has ended loading, there to tap; empty when none shows.
    QString rowText(const QString &name) const
    {
        for (const QString &text : shownTexts()) {
            if (text != name && !text.startsWith(name + QStringLiteral(" (")))
                continue;
            const platform::ui::View *row = findText(text);
            if (row && !isInLoadingList(row))
                return text;
        }
        return QString();
    }
    bool waitForRow(const QString &name)
    {
        if (testsupport::waitUntil([&] { return !rowText(name).isEmpty(); }, 30000))
            return true;
        // What a tap on the row would reach instead.
        for (auto *label : window().findChildren<platform::ui::Label *>()) {
            const QString text = label->text();
            if (!text.startsWith(name))
                continue;
            for (QWidget *w = label; w; w = w->parentWidget()) {
                const auto *v = qobject_cast<const platform::ui::View *>(w);
                std::printf("  %s visible %d hidden %d alpha %.2f geometry %d,%d %dx%d\n", w->metaObject()->className(),
                    int(w->isVisible()), v ? int(v->isHidden()) : -1, v ? double(v->alpha()) : -1.0, w->x(), w->y(),
                    w->width(), w->height());
            }
            const QPoint centre = label->mapTo(&window(), label->rect().center());
            QWidget *hit = window().childAt(centre);
            std::printf("row %s (its list loading: %d) at %d,%d: a tap reaches %s %s (parent %s)\n", qPrintable(text), int(isInLoadingList(label)), centre.x(),
                centre.y(), hit ? hit->metaObject()->className() : "nothing", hit ? qPrintable(hit->objectName()) : "",
                hit && hit->parentWidget() ? hit->parentWidget()->metaObject()->className() : "-");
        }
        return false;
    }

    // Taps the album's first photo on show (the top left one).
    void tapFirstPhoto()
    {
        KRFacebookPhotoView *first = nullptr;
        ASSERT_TRUE(testsupport::waitUntil([&] {
            first = nullptr;
            for (auto *photo : window().findChildren<KRFacebookPhotoView *>()) {
                if (!isTappable(photo))
                    continue;
                const QPoint at = photo->mapTo(&window(), QPoint());
                if (!first || at.y() < first->mapTo(&window(), QPoint()).y()
                    || (at.y() == first->mapTo(&window(), QPoint()).y() && at.x() < first->mapTo(&window(), QPoint()).x()))
                    first = photo;
            }
            return first != nullptr;
        }, 30000)) << (shot(QStringLiteral("failed")), qPrintable(shownTextsJoined()));
        tapView(first);
    }

    // From the home screen through the service's sign-in, the rows named (a folder, then its
    // document) and what opens the item's preview after them, then Print: the printer reads one
    // page, which the check looks at.
    void walk(const QString &service, const QString &road, const QStringList &rows,
        const std::function<void(const QImage &)> &checkPage, const std::function<void()> &toPreview = {})
    {
        prefix = road;
        FakeNetworkPrinter::Options options;
        options.announceName = QStringLiteral("Cloud Road Printer");
        FakeNetworkPrinter printer(options);
        ASSERT_NO_FATAL_FAILURE(startPrinter(printer));
        setDevice(false);
        ASSERT_NO_FATAL_FAILURE(launch());
        ASSERT_NO_FATAL_FAILURE(listenForOpenedURLs());
        ASSERT_TRUE(waitForText(QStringLiteral("Cloud Road Printer"), 30000)) << qPrintable(shownTextsJoined());
        shot(QStringLiteral("01-home"));

        testsupport::StallWatchdog watchdog;
        tapText(QStringLiteral("Cloud"));
        shot(QStringLiteral("02-add-account"));
        ASSERT_NO_FATAL_FAILURE(tapProvider(service));
        // Signed in: the account's root lists the folder.
        ASSERT_TRUE(waitForRow(rows.first()))
            << "pages opened: " << pagesOpened.size() << "; browser: " << qPrintable(browserProblems.join(QStringLiteral("; ")))
            << "; shown: " << qPrintable(shownTextsJoined());
        EXPECT_TRUE(browserProblems.isEmpty()) << qPrintable(browserProblems.join(QStringLiteral("; ")));
        EXPECT_EQ(pagesOpened.size(), 1);
        ASSERT_NO_FATAL_FAILURE(expectHandOversTaken());
        shot(QStringLiteral("03-signed-in"));
        ASSERT_TRUE(waitForAddedToastGone()) << qPrintable(shownTextsJoined());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            ASSERT_TRUE(waitForRow(rows[i])) << (shot(QStringLiteral("failed")), qPrintable(shownTextsJoined()));
            if (i > 0)
                shot(QStringLiteral("04-folder"));
            tapText(rowText(rows[i]));
        }
        if (toPreview) {
            ASSERT_NO_FATAL_FAILURE(toPreview());
        }
        ASSERT_TRUE(waitForShown(QStringLiteral("Print"), 60000)) << qPrintable(shownTextsJoined());
        ASSERT_NO_FATAL_FAILURE(putAwayPreviewHints(QStringLiteral("05-preview-hints")));
        ASSERT_TRUE(waitForText(QStringLiteral("Print"))) << qPrintable(shownTextsJoined());
        ASSERT_TRUE(waitForText(QStringLiteral("Cloud Road Printer")))
            << (shot(QStringLiteral("failed")), qPrintable(shownTextsJoined()));
        shot(QStringLiteral("06-preview"));
        tapText(QStringLiteral("Print"));
        // The rating question, if asked, comes with the finished bar: no time is waited for it.
        ASSERT_NO_FATAL_FAILURE(seePrintingComplete(printer, QString(), 120000));
        shot(QStringLiteral("07-printed"));
        watchdog.report(qPrintable(road));

        const QByteArray stream = printer.sink().data();
        ASSERT_EQ(testsupport::pdfPageCount(stream), 1) << stream.left(16).toHex().constData();
        const QImage page = testsupport::pdfPage(stream);
        ASSERT_FALSE(page.isNull());
        checkPage(page);
    }
    // The plan printed, its content asked for once: one API call matching `contentCall` (a pattern
    // of the stand-in's API log), and at most one visit of the address such a call may send to.
    void walkToThePlan(const QString &service, const QString &road, testsupport::OAuthServiceStandIn &standIn,
        const QString &contentCall)
    {
        walk(service, road, { trycontent::FolderName, trycontent::DocumentName }, expectThePlan);
        if (HasFatalFailure())
            return;
        const QStringList calls = standIn.apiLog();
        EXPECT_EQ(calls.filter(QRegularExpression(contentCall)).size(), 1) << qPrintable(calls.join(QLatin1Char('\n')));
        int downloads = 0;
        for (const testsupport::HttpRequest &request : standIn.server().requests())
            downloads += request.path().startsWith(testsupport::OAuthServiceStandIn::DownloadPath) ? 1 : 0;
        EXPECT_LE(downloads, 1);
    }

    QNetworkAccessManager browser;
    QString signInAccount;
    QString signInPassword;
    int wrongPasswordsLeft = 0;
    int rightPasswordRefusals = 0;
    QStringList refusalsShown;
    QStringList browserProblems;
    QList<QUrl> pagesOpened;
    std::vector<std::unique_ptr<QProcess>> handOvers;
};

} // namespace cloudroad
