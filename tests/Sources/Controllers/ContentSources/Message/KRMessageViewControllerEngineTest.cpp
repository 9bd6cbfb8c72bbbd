#include "Sources/Controllers/ContentSources/Message/KRMessageViewController.h"

#include "TestSupport.h"
#include "ui/RecordingInterface.h"

#include "platform/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "platform/web/WebView.h"

#include <gtest/gtest.h>

namespace {

// A message whose body is a file of its own folder, shown in the real web view.
class EngineBodyMessageViewController : public KRMessageViewController
{
public:
    explicit EngineBodyMessageViewController(const QUrl &body, const QString &html = QString())
        : m_body(body)
        , m_html(html)
    { }
    void displayContent() override
    {
        if (!m_loaded) {
            m_loaded = true;
            if (m_html.isEmpty())
                webView()->loadRequest(m_body);
            else
                webView()->loadHTMLString(m_html, m_body);
        }
    }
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
    void SetUp() override
    {
        platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Phone);
        platform::Device::current().setMainScreen(QSizeF(375, 667), 2);
    }
    void TearDown() override { platform::Device::current().setMainScreen(QSizeF(), 0); }
};

TEST_F(MessageBodyEngineTest, BodyRunsNoPageScriptsButTheScreensOwnAndOpensLinksOutside)
{
    const QString folder = testsupport::freshFolder(QStringLiteral("message-engine"));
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
    EXPECT_TRUE(testsupport::waitUntil([&] { return screen->webScrollView()->contentSize().height() > 1500; }, 60000))
        << screen->webScrollView()->contentSize().height();

    platform::WebView *engine = screen->webView()->printableWebView();
    ASSERT_TRUE(engine);
    QString text;
    bool answered = false;
    engine->evaluateJavaScript(QStringLiteral("document.getElementById('p').textContent"), [&](const QString &result) {
        text = result;
        answered = true;
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return answered; }, 60000));
    EXPECT_EQ(QStringLiteral("Hello"), text);

    engine->evaluateJavaScript(QStringLiteral("document.getElementById('out').click()"), {});
    ASSERT_TRUE(testsupport::waitUntil([&] { return !recording.openedUrls.empty(); }, 60000));
    EXPECT_EQ(QUrl(QStringLiteral("https://example.org/elsewhere")), recording.openedUrls.front());
    EXPECT_EQ(QStringLiteral("Body"), screen->webView()->title());
    window.setRootViewController(nullptr);
}

TEST_F(MessageBodyEngineTest, BodyGivenAsTextLoadsWithAndWithoutAFolder)
{
    const QString folder = testsupport::freshFolder(QStringLiteral("message-engine-text"));
    const QString html = QStringLiteral("<html><head><title>Text body</title></head><body><p>Hi</p></body></html>");
    for (const QUrl &base : { QUrl(QStringLiteral("about:blank")), QUrl::fromLocalFile(folder + QLatin1Char('/')) }) {
        SCOPED_TRACE(base.toString().toStdString());
        auto screen = std::make_shared<EngineBodyMessageViewController>(base, html);
        platform::ui::Window window;
        window.setRootViewController(std::make_shared<platform::ui::NavigationController>(screen));
        window.makeKeyAndVisible();
        ASSERT_TRUE(testsupport::waitUntil([&] { return screen->displayed; }, 120000));
        EXPECT_TRUE(testsupport::waitUntil([&] { return screen->webView()->title() == QLatin1String("Text body"); }));
        window.setRootViewController(nullptr);
    }
}

} // namespace
