// Road 2: the browser. An address typed into the address bar, on a local HTTP server; the page
// printed to a PCLm printer found over DNS-SD and read back. Then a PDF behind a sign-in (its
// cookie) and a PDF a form answers, each caught by the browser, previewed and printed.
#include "ApplicationRoad.h"
#include "FakeNetworkPrinter.h"
#include "LocalHttpServer.h"
#include "TestSupport.h"

#include "platform/ui/Control.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

#include <QtCore/QBuffer>
#include <QtCore/QSet>
#include <QtGui/QPageSize>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>
#include <QtGui/QWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

using testsupport::FakeNetworkPrinter;
using testsupport::HttpRequest;
using testsupport::HttpResponse;

// A one-page PDF: a band of the colour across the top half, a heading under it.
QByteArray bandedPDF(const QColor &colour, const QString &heading)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(72);
    QPainter painter(&writer);
    painter.fillRect(QRect(30, 30, 535, 360), colour);
    QFont font = painter.font();
    font.setPointSize(28);
    painter.setFont(font);
    painter.drawText(QPointF(40, 460), heading);
    painter.end();
    return buffer.data();
}

HttpResponse file(const QByteArray &type, const QByteArray &body)
{
    HttpResponse response;
    response.headers = { { "Content-Type", type } };
    response.body = body;
    return response;
}

// The page's share of pixels of a hue: green (the article), red (the statement), blue (the report).
double shareOf(const QImage &page, char hue)
{
    qint64 near = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            const int r = c.red(), g = c.green(), b = c.blue();
            near += (hue == 'g' ? g - r > 50 && g - b > 30 : hue == 'r' ? r - g > 60 && r - b > 60 : b - r > 60 && b - g > 40)
                ? 1
                : 0;
        }
    return double(near) / std::max<qint64>(1, qint64(page.width()) * page.height());
}

// A link or button that fills the whole page, so that a tap anywhere on the page follows it.
const char *const WholePageStyle = "<style>html,body{margin:0;height:100%}"
                                   ".all{display:block;box-sizing:border-box;width:100%;height:100%;border:0;"
                                   "font-size:40px;background:#ffe9a8;color:#222;text-align:center;padding-top:40%}</style>";

class RoadWebTest : public testsupport::ApplicationRoad
{
protected:
    void SetUp() override
    {
        ApplicationRoad::SetUp();
        prefix = QStringLiteral("ROAD-02");
        ASSERT_TRUE(server.isListening());
        server.route("/article.html", [](const HttpRequest &) {
            return file("text/html; charset=utf-8",
                "<html><head><title>Harbour news</title></head><body style=\"font-family:sans-serif\">"
                "<h1>Harbour news</h1><div style=\"background:#1a9850;height:420px\"></div>"
                "<p>The ferry runs again from Monday.</p></body></html>");
        });
        server.route("/account", [](const HttpRequest &) {
            HttpResponse response = file("text/html; charset=utf-8",
                QByteArray("<html><head><title>Your account</title>") + WholePageStyle
                    + "</head><body><a class=\"all\" href=\"/statement.pdf\">Your statement</a></body></html>");
            response.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("session=granted; Path=/; HttpOnly")));
            return response;
        });
        server.route("/statement.pdf", [](const HttpRequest &request) {
            if (!request.header("Cookie").contains("session=granted"))
                return file("text/html", "<html><body>Please sign in</body></html>");
            return file("application/pdf", bandedPDF(QColor(200, 30, 30), QStringLiteral("Statement")));
        });
        server.route("/order", [](const HttpRequest &) {
            return file("text/html; charset=utf-8",
                QByteArray("<html><head><title>Monthly report</title>") + WholePageStyle
                    + "</head><body><form method=\"post\" action=\"/report\" style=\"height:100%;margin:0\">"
                      "<input type=\"hidden\" name=\"month\" value=\"march\">"
                      "<button class=\"all\" type=\"submit\">Make the report</button></form></body></html>");
        });
        server.route("/report", [](const HttpRequest &request) {
            if (request.method != "POST" || request.body != "month=march")
                return file("text/html", "<html><body>No report</body></html>");
            return file("application/pdf", bandedPDF(QColor(30, 60, 200), QStringLiteral("March")));
        });
    }

    // The address typed into the browser's address bar, and Go.
    void goTo(const QString &path)
    {
        QList<platform::ui::TextField *> fields;
        ASSERT_TRUE(testsupport::waitUntil([&] { return !(fields = shownFields()).isEmpty(); }))
            << qPrintable(shownTextsJoined());
        ASSERT_NO_FATAL_FAILURE(typeInto(fields.first(), server.url(path).toString()));
        ASSERT_NO_FATAL_FAILURE(pressReturn());
    }

    // Taps the middle of the page (the links above fill it). The page is the web engine's own
    // widget: the tap goes in through the window's surface, so that Qt hands it to the widget under
    // it as it does a person's.
    void tapThePage()
    {
        const QPoint middle(window().width() / 2, window().height() / 2);
        QWindow *surface = window().windowHandle();
        ASSERT_NE(surface, nullptr);
        QTest::mousePress(surface, Qt::LeftButton, {}, middle);
        QTest::qWait(50);
        QTest::mouseRelease(surface, Qt::LeftButton, {}, middle);
    }

    // Each Print on show, for failure messages: whether its control is enabled, and what a tap at
    // its centre reaches (a Print that is on but covered is not one a person can use).
    QString printState()
    {
        QStringList states;
        QSet<const QWidget *> told;
        for (platform::ui::View *view : window().findChildren<platform::ui::View *>()) {
            if (textOf(view) != QLatin1String("Print") || !isShown(view))
                continue;
            const QWidget *owner = view;
            while (owner && !qobject_cast<const platform::ui::Control *>(owner))
                owner = owner->parentWidget();
            // A button and the label with its title are one Print.
            if (owner && told.contains(owner))
                continue;
            told.insert(owner);
            const auto *control = qobject_cast<const platform::ui::Control *>(owner);
            const QWidget *hit = window().childAt(view->mapTo(&window(), view->rect().center()));
            const bool reached = hit && (hit == view || view->isAncestorOf(hit) || hit->isAncestorOf(view));
            const QString state = !control || !control->isEnabled() ? QStringLiteral("disabled")
                : control->isUserInteractionEnabled()                   ? QStringLiteral("enabled")
                                                                        : QStringLiteral("enabled, taking no touches");
            states << QStringLiteral("Print %1, %2")
                          .arg(state,
                              reached ? QStringLiteral("reached by a tap")
                                      : QStringLiteral("covered by %1")
                                            .arg(hit ? QString::fromLatin1(hit->metaObject()->className())
                                                     : QStringLiteral("nothing")));
        }
        return states.isEmpty() ? QStringLiteral("no Print on show") : states.join(QStringLiteral("; "));
    }

    // What the window shows, with the state of Print.
    QString shownWithPrint() { return shownTextsJoined() + QLatin1Char('\n') + printState(); }

    // The requests for the path among those the server took from the one numbered `from` on.
    int requestsFor(const QByteArray &path, qsizetype from = 0) const
    {
        const QList<HttpRequest> requests = server.requests();
        int count = 0;
        for (qsizetype i = from; i < requests.size(); ++i)
            count += requests[i].path() == path ? 1 : 0;
        return count;
    }

    // Print on the preview, then its end; Done goes back to the home screen, and Web to the browser.
    // Each page visited since the request numbered `from`, printed included, was asked for once.
    void printFromPreview(FakeNetworkPrinter &printer, const QString &printedShot, const QList<QByteArray> &pages = {},
        qsizetype from = 0)
    {
        ASSERT_TRUE(waitForEnabled(QStringLiteral("Print"), 60000)) << qPrintable(shownWithPrint());
        tapText(QStringLiteral("Print"));
        ASSERT_NO_FATAL_FAILURE(seePrintingComplete(printer));
        for (const QByteArray &page : pages)
            EXPECT_EQ(requestsFor(page, from), 1) << page.constData();
        shot(printedShot);
        tapText(QStringLiteral("Done"));
        ASSERT_TRUE(waitForGone(QStringLiteral("Printing complete")));
        ASSERT_TRUE(waitForText(QStringLiteral("Web"))) << qPrintable(shownTextsJoined());
        tapText(QStringLiteral("Web"));
        ASSERT_TRUE(waitForShown(QStringLiteral("Print"), 30000)) << qPrintable(shownTextsJoined());
    }

    testsupport::LocalHttpServer server;
};

TEST_F(RoadWebTest, TypedAddressPrintsAndDocumentsBehindALoginOrAFormAreCaughtAndPrinted)
{
    FakeNetworkPrinter::Options options;
    options.announceName = QStringLiteral("Kitchen Printer");
    FakeNetworkPrinter printer(options);
    ASSERT_NO_FATAL_FAILURE(startPrinter(printer));
    printer.sink().setAcceptsAgain(true);

    setDevice(false);
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(waitForText(QStringLiteral("Kitchen Printer"), 30000)) << qPrintable(shownTextsJoined());
    shot(QStringLiteral("01-home"));
    testsupport::StallWatchdog watchdog;

    // The browser's start page, then the address typed.
    tapText(QStringLiteral("Web"));
    ASSERT_TRUE(waitForShown(QStringLiteral("Print"), 30000)) << qPrintable(shownTextsJoined());
    // The start page loads and names the screen.
    EXPECT_TRUE(waitForEnabled(QStringLiteral("Print"), 30000)) << qPrintable(shownWithPrint());
    shot(QStringLiteral("02-browser"));
    qsizetype visit = server.requests().size();
    ASSERT_NO_FATAL_FAILURE(goTo(QStringLiteral("/article.html")));
    ASSERT_TRUE(waitForShown(QStringLiteral("Harbour news"), 30000)) << qPrintable(shownTextsJoined());
    ASSERT_TRUE(waitForEnabled(QStringLiteral("Print"), 30000)) << qPrintable(shownWithPrint());
    shot(QStringLiteral("03-article"));

    // The page printed on the PCLm printer.
    tapText(QStringLiteral("Print"));
    ASSERT_TRUE(waitForShown(QStringLiteral("Print"), 60000));
    ASSERT_NO_FATAL_FAILURE(putAwayPreviewHints(QStringLiteral("04-preview-hints")));
    ASSERT_TRUE(waitForText(QStringLiteral("Kitchen Printer"), 30000)) << qPrintable(shownTextsJoined());
    shot(QStringLiteral("05-article-preview"));
    ASSERT_NO_FATAL_FAILURE(printFromPreview(printer, QStringLiteral("06-article-printed"), { "/article.html" }, visit));
    // Opened again, the browser starts on the page it remembered once that page had loaded.
    EXPECT_TRUE(waitForShown(QStringLiteral("Harbour news"), 30000)) << qPrintable(shownTextsJoined());
    {
        const QByteArray stream = takeJob(printer);
        const testsupport::StallWatchdog::Pause reading;
        ASSERT_EQ(testsupport::pclmProblem(stream), QString());
        EXPECT_EQ(testsupport::pdfPageCount(stream), 1);
        const QImage page = testsupport::pdfPage(stream, 1, 150);
        EXPECT_GT(shareOf(page, 'g'), 0.1) << "the article's green picture is not on the page";
        QString error;
        const QString text = testsupport::pageText(page, &error);
        EXPECT_TRUE(text.contains(QStringLiteral("Harbour news"))) << qPrintable(text) << qPrintable(error);
        EXPECT_TRUE(text.contains(QStringLiteral("ferry runs again"))) << qPrintable(text);
    }

    // The statement behind the sign-in: the browser keeps the session's cookie and catches the PDF.
    visit = server.requests().size();
    ASSERT_NO_FATAL_FAILURE(goTo(QStringLiteral("/account")));
    ASSERT_TRUE(waitForShown(QStringLiteral("Your account"), 30000)) << qPrintable(shownTextsJoined());
    ASSERT_TRUE(waitForEnabled(QStringLiteral("Print"), 30000)) << qPrintable(shownWithPrint());
    shot(QStringLiteral("07-account"));
    ASSERT_NO_FATAL_FAILURE(tapThePage());
    ASSERT_TRUE(waitForText(QStringLiteral("Kitchen Printer"), 60000)) << qPrintable(shownTextsJoined());
    ASSERT_TRUE(waitForText(QStringLiteral("Print"))) << qPrintable(shownTextsJoined());
    ASSERT_TRUE(waitForEnabled(QStringLiteral("Print"), 60000)) << qPrintable(shownWithPrint());
    // The caught document on the preview's page.
    EXPECT_TRUE(waitForShown(QStringLiteral("1 of 1"), 30000)) << qPrintable(shownTextsJoined());
    shot(QStringLiteral("08-statement-preview"));
    ASSERT_NO_FATAL_FAILURE(
        printFromPreview(printer, QStringLiteral("09-statement-printed"), { "/account", "/statement.pdf" }, visit));
    {
        const QByteArray stream = takeJob(printer);
        const testsupport::StallWatchdog::Pause reading;
        ASSERT_EQ(testsupport::pclmProblem(stream), QString());
        EXPECT_EQ(testsupport::pdfPageCount(stream), 1);
        EXPECT_GT(shareOf(testsupport::pdfPage(stream, 1, 30), 'r'), 0.1) << "the statement is not on the page";
    }

    // The report a form answers.
    visit = server.requests().size();
    ASSERT_NO_FATAL_FAILURE(goTo(QStringLiteral("/order")));
    ASSERT_TRUE(waitForShown(QStringLiteral("Monthly report"), 30000)) << qPrintable(shownTextsJoined());
    ASSERT_TRUE(waitForEnabled(QStringLiteral("Print"), 30000)) << qPrintable(shownWithPrint());
    shot(QStringLiteral("10-form"));
    ASSERT_NO_FATAL_FAILURE(tapThePage());
    ASSERT_TRUE(waitForText(QStringLiteral("Kitchen Printer"), 60000)) << qPrintable(shownTextsJoined());
    ASSERT_TRUE(waitForEnabled(QStringLiteral("Print"), 60000)) << qPrintable(shownWithPrint());
    // The caught document on the preview's page.
    EXPECT_TRUE(waitForShown(QStringLiteral("1 of 1"), 30000)) << qPrintable(shownTextsJoined());
    shot(QStringLiteral("11-report-preview"));
    ASSERT_NO_FATAL_FAILURE(printFromPreview(printer, QStringLiteral("12-report-printed"), { "/order", "/report" }, visit));
    watchdog.report("on the web road");
    {
        const QByteArray stream = takeJob(printer);
        ASSERT_EQ(testsupport::pclmProblem(stream), QString());
        EXPECT_GT(shareOf(testsupport::pdfPage(stream, 1, 30), 'b'), 0.1) << "the report is not on the page";
    }
    // One request for each document, over the whole road.
    for (const char *path : { "/statement.pdf", "/report" })
        EXPECT_EQ(requestsFor(path), 1) << path;
}

} // namespace
