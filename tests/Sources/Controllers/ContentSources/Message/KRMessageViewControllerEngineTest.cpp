/*
 * Loads message bodies into a real web view inside a window and checks what the page may do: run
 * scripts, follow links, fetch pictures. A small subclass of the message screen starts the load
 * from a file or from text and raises a flag once the body is displayed. Each test puts that
 * screen at the root of a navigation stack, polls the flag with waitUntil, then asks the page
 * questions through evaluateJavaScript, whose answers come back by callback. Links that leave the
 * page are collected by a RecordingInterface, which has to exist before a link is clicked.
 */
#include "Sources/Controllers/ContentSources/Message/KRMessageViewController.h"

#include "LocalHttpServer.h"
#include "TestSupport.h"
#include "ui/RecordingInterface.h"

#include "platform/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "platform/web/WebView.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtGui/QImage>

#include <gtest/gtest.h>

namespace {

// A message whose body is a file of its own folder, shown in the real web view.
class EngineBodyMessageViewController : public KRMessageViewController
{
public:
    // With an empty html the body is the file to load; otherwise html is the page and body serves
    // as its base address.
    explicit EngineBodyMessageViewController(const QUrl &body, const QString &html = QString())
        : m_body(body)
        , m_html(html)
    { }
    void displayContent() override
    {
        // The first call starts the one load. A repeated call does nothing, so it cannot replace
        // the page a test is looking at or lose a page reached by a link.
        if (!m_loaded) {
            m_loaded = true;
            if (m_html.isEmpty())
                webView()->loadRequest(m_body);
            else
                webView()->loadHTMLString(m_html, m_body);
        }
    }
    // The tests poll this flag, since the load finishes at a time they do not control.
    void didDisplayContent() override { displayed = true; }
    bool displayed = false;

private:
    QUrl m_body;
    QString m_html;
    bool m_loaded = false;
};

// The engine runs on its own clock here: no manual scheduler.
class MessageBodyEngineTest : public ::testing::Test
{
protected:
    // Fixes the device to a phone of 375 by 667 points at scale 2, so that layout does not depend
    // on the machine running the test.
    void SetUp() override
    {
        platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Phone);
        platform::Device::current().setMainScreen(QSizeF(375, 667), 2);
    }
    // Device::current() outlives the test, so the screen size set above is taken back to an empty
    // size and scale 0.
    void TearDown() override { platform::Device::current().setMainScreen(QSizeF(), 0); }
};

// The page's script would change the title to "script ran", so a title that is still "Body" proves
// it did not run. The same page must still answer scripts that the screen itself evaluates.
TEST_F(MessageBodyEngineTest, BodyRunsNoPageScriptsButTheScreensOwnAndOpensLinksOutside)
{
    const QString folder = testsupport::freshFolder(QStringLiteral("message-engine"));
    // The block of 1500px plus the paragraph and the link make the page higher than 1500, which
    // the content size check below relies on.
    testsupport::writeFile(folder + QStringLiteral("/body.html"),
        "<html><head><title>Body</title><script>document.title = 'script ran';</script></head>"
        "<body><p id='p'>Hello</p><div style='height:1500px'>tall</div>"
        "<a id='out' href='https://example.org/elsewhere'>out</a></body></html>");
    testsupport::RecordingInterface recording;
    auto screen
        = std::make_shared<EngineBodyMessageViewController>(QUrl::fromLocalFile(folder + QStringLiteral("/body.html")));
    platform::ui::Window window;
    window.setRootViewController(std::make_shared<platform::ui::NavigationController>(screen));
    window.makeKeyAndVisible();

    ASSERT_TRUE(testsupport::waitUntil([&] { return screen->displayed; }, 120000));
    EXPECT_EQ(QStringLiteral("Body"), screen->webView()->title());
    // The size may arrive later than didDisplayContent, so it is waited for instead of being read
    // once.
    EXPECT_TRUE(testsupport::waitUntil([&] { return screen->webScrollView()->contentSize().height() > 1500; }, 60000))
        << screen->webScrollView()->contentSize().height();

    platform::WebView *engine = screen->webView()->printableWebView();
    ASSERT_TRUE(engine);
    QString text;
    bool answered = false;
    // The answer arrives through the callback, so text may be compared only after answered has
    // become true.
    engine->evaluateJavaScript(QStringLiteral("document.getElementById('p').textContent"), [&](const QString &result) {
        text = result;
        answered = true;
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return answered; }, 60000));
    EXPECT_EQ(QStringLiteral("Hello"), text);

    // The click must end up in the recorder while the title stays "Body": the address is handed
    // outside and the page is not replaced.
    engine->evaluateJavaScript(QStringLiteral("document.getElementById('out').click()"), {});
    ASSERT_TRUE(testsupport::waitUntil([&] { return !recording.openedUrls.empty(); }, 60000));
    EXPECT_EQ(QUrl(QStringLiteral("https://example.org/elsewhere")), recording.openedUrls.front());
    EXPECT_EQ(QStringLiteral("Body"), screen->webView()->title());
    // Takes the screen out of the window while the recorder and the screen still exist.
    window.setRootViewController(nullptr);
}

// Covers loadHTMLString with a base that has no folder and with one that names a folder. The
// trailing slash makes the address stand for the folder itself, not for a file in its parent.
TEST_F(MessageBodyEngineTest, BodyGivenAsTextLoadsWithAndWithoutAFolder)
{
    const QString folder = testsupport::freshFolder(QStringLiteral("message-engine-text"));
    const QString html = QStringLiteral("<html><head><title>Text body</title></head><body><p>Hi</p></body></html>");
    for (const QUrl &base : { QUrl(QStringLiteral("about:blank")), QUrl::fromLocalFile(folder + QLatin1Char('/')) }) {
        SCOPED_TRACE(base.toString().toStdString());
        // A new screen is needed for each base, because displayContent loads once per object.
        auto screen = std::make_shared<EngineBodyMessageViewController>(base, html);
        platform::ui::Window window;
        window.setRootViewController(std::make_shared<platform::ui::NavigationController>(screen));
        window.makeKeyAndVisible();
        ASSERT_TRUE(testsupport::waitUntil([&] { return screen->displayed; }, 120000));
        EXPECT_TRUE(testsupport::waitUntil([&] { return screen->webView()->title() == QLatin1String("Text body"); }));
        window.setRootViewController(nullptr);
    }
}

TEST_F(MessageBodyEngineTest, BodyShowsPicturesOfItsFolderAndTheNetworkButNoOtherLocalFile)
{
    QByteArray png;
    {
        // The picture is 3 pixels wide, so a loaded image reports a naturalWidth of 3 and one that
        // was refused reports 0.
        QImage picture(3, 2, QImage::Format_RGB32);
        picture.fill(Qt::red);
        // The buffer writes straight into png; the block closes it before the bytes are used.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
    }
    testsupport::LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    // The handler keeps its own copy of the bytes. No route is set for /frame, as the test looks
    // at whether a request for it was made, not at the answer.
    server.route("/remote.png",
        [png](const testsupport::HttpRequest &) { return testsupport::LocalHttpServer::text(200, png, "image/png"); });

    // The item folder and its sibling share a parent, so secret.png is a real, readable picture
    // that lies just outside the body's folder.
    const QString base = testsupport::freshFolder(QStringLiteral("message-engine-pictures"));
    const QString item = base + QStringLiteral("/item");
    const QString elsewhere = base + QStringLiteral("/elsewhere");
    QDir().mkpath(item);
    QDir().mkpath(elsewhere);
    testsupport::writeFile(item + QStringLiteral("/inside.png"), png);
    testsupport::writeFile(elsewhere + QStringLiteral("/secret.png"), png);
    testsupport::writeFile(
        item + QStringLiteral("/next.html"), "<html><head><title>Next</title></head><body>next</body></html>");
    // One arg() call with three values fills the markers in a single pass, so percent signs inside
    // an inserted address are not taken for markers.
    const QString body
        = QStringLiteral("<html><head><title>Body</title><script>document.title = 'script ran';</script></head><body>"
                         "<img id='inside' src='inside.png'><img id='remote' src='%1'><img id='secret' src='%2'>"
                         "<iframe src='%3'></iframe><a id='next' href='next.html'>next</a></body></html>")
              .arg(server.url(QStringLiteral("/remote.png")).toString(),
                  QUrl::fromLocalFile(elsewhere + QStringLiteral("/secret.png")).toString(),
                  server.url(QStringLiteral("/frame")).toString());
    testsupport::writeFile(item + QStringLiteral("/body.html"), body.toUtf8());

    testsupport::RecordingInterface recording;
    auto screen
        = std::make_shared<EngineBodyMessageViewController>(QUrl::fromLocalFile(item + QStringLiteral("/body.html")));
    platform::ui::Window window;
    window.setRootViewController(std::make_shared<platform::ui::NavigationController>(screen));
    window.makeKeyAndVisible();
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen->displayed; }, 120000));
    EXPECT_EQ(QStringLiteral("Body"), screen->webView()->title());

    platform::WebView *engine = screen->webView()->printableWebView();
    ASSERT_TRUE(engine);
    QString widths;
    bool answered = false;
    engine->evaluateJavaScript(
        QStringLiteral("['inside', 'remote', 'secret'].map(id => document.getElementById(id).naturalWidth).join()"),
        [&](const QString &result) {
            widths = result;
            answered = true;
        });
    ASSERT_TRUE(testsupport::waitUntil([&] { return answered; }, 60000));
    // In the order of the ids: the picture in the folder gives 3, the one from the server 3, and
    // the local file outside the folder 0.
    EXPECT_EQ(QStringLiteral("3,3,0"), widths);
    // The page's own frame neither loads nor opens outside.
    const auto requests = server.requests();
    EXPECT_TRUE(std::none_of(requests.begin(), requests.end(), [](const auto &r) { return r.path() == "/frame"; }));
    EXPECT_TRUE(recording.openedUrls.empty());

    // A link to another file of the folder loads inside.
    engine->evaluateJavaScript(QStringLiteral("document.getElementById('next').click()"), {});
    // next.html lies beside body.html, so the click replaces the page and the title becomes
    // "Next", with nothing passed outside.
    EXPECT_TRUE(testsupport::waitUntil([&] { return screen->webView()->title() == QLatin1String("Next"); }, 60000))
        << screen->webView()->title().toStdString();
    EXPECT_TRUE(recording.openedUrls.empty());
    window.setRootViewController(nullptr);
}

} // namespace
