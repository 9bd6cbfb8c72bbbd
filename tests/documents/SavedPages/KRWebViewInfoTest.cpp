/*
 * Loads small HTML pages into a real web view and checks the title that an info object reads from
 * it. A helper turns the asynchronous load into a blocking call, then the finished view is handed
 * to the info and the info to a document manager. Titles of higher rank are added later.
 */
#include "documents/SavedPages/KRHTMLInfo.h"

#include "documents/Manager/KRDocumentManager.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "platform/web/WebView.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// A failed load counts as ended too, so an error stops the wait early instead of running to the
// time limit.
struct WebViewInfoLoading : platform::WebViewDelegate
{
    int ended = 0;
    void webViewDidFinishLoad(platform::WebView *) override { ++ended; }
    void webViewDidFailLoadWithError(platform::WebView *, const platform::ErrorPtr &) override { ++ended; }
};

bool loadWebViewInfoPage(platform::WebView &view, const QString &html)
{
    WebViewInfoLoading loading;
    view.setDelegate(&loading);
    view.loadHTMLString(html, QUrl(QStringLiteral("about:blank")));
    const bool ended = testsupport::waitUntil([&] { return loading.ended > 0; }, 60000);
    // loading lives on this function's stack, so the view must let go of it before the function
    // returns.
    view.setDelegate(nullptr);
    return ended;
}

} // namespace

// A live page is named by its <title>, so its print job is too; the info's own title and the
// displayed document's title come first.
TEST(KRWebViewInfoTest, TitleOfTheLoadedPage)
{
    if (!platform::WebView::isAvailable())
        GTEST_SKIP() << "no web engine";
    platform::WebView view;
    ASSERT_TRUE(loadWebViewInfoPage(
        view, QStringLiteral("<html><head><title>\n  Quarterly report  </title></head><body>Q3</body></html>")));

    auto info = std::make_shared<KRWebViewInfo>();
    info->setWebView(&view);
    // The line break and the blanks around the words in the title element are stripped.
    EXPECT_EQ(info->title(), QStringLiteral("Quarterly report"));

    const auto printInfo = std::make_shared<GBPrintInfo>();
    KRDocumentManager manager({ info }, printInfo);
    // Constructing the manager is enough to name the job.
    EXPECT_EQ(printInfo->jobName(), QStringLiteral("Quarterly report"));

    auto content = std::make_shared<KRDocumentInfo>();
    content->setTitle(QStringLiteral("Attachment"));
    info->setContentDocumentInfo(content);
    EXPECT_EQ(info->title(), QStringLiteral("Attachment"));
    info->setTitle(QStringLiteral("Own name"));
    EXPECT_EQ(info->title(), QStringLiteral("Own name"));

    // A page without a title, and a view of another kind, give no title.
    auto untitled = std::make_shared<KRWebViewInfo>();
    platform::WebView blank;
    ASSERT_TRUE(loadWebViewInfoPage(blank, QStringLiteral("<html><body>no title</body></html>")));
    untitled->setWebView(&blank);
    EXPECT_TRUE(untitled->title().isEmpty());
    QObject other;
    // A property called title on some other object must not be taken for a page title.
    other.setProperty("title", QStringLiteral("not a web view"));
    untitled->setWebView(&other);
    EXPECT_TRUE(untitled->title().isEmpty());
}
