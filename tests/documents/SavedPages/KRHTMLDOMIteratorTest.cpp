/*
 * Feeds KRHTMLDOMIterator canned script answers and checks the delegate calls it makes from them.
 * FakePage plays the page and records the scripts it is asked; Log writes the calls down as
 * strings, so a whole walk is compared as one ordered list. Where pauses matter, a manual
 * scheduler holds them until the test advances it. A walk goes through start, head, styles,
 * elements and finish, and an empty answer to a request for a portion ends that phase.
 */
#include "documents/SavedPages/KRHTMLDOMIterator.h"

#include "platform/Scheduler.h"

#include "tests/support/MainQueue.h"

#include <QtCore/QMap>

#include <gtest/gtest.h>

namespace {

// Answers scripts from a table; a script with a list of answers gives them one per call and then
// empty answers.
struct FakePage
{
    QMap<QString, QStringList> answers;
    QStringList evaluated;

    KRHTMLDOMIterator::Evaluator evaluator()
    {
        return [this](const QString &script, std::function<void(const QString &)> done) {
            evaluated << (script.size() > 200 ? QStringLiteral("<script>") : script);
            QStringList &queue = answers[script];
            // The answer leaves the queue before done runs, because done may evaluate the next
            // script and come back into this lambda while the first call is still open.
            const QString answer = queue.isEmpty() ? QString() : queue.takeFirst();
            done(answer);
        };
    }
};

struct Log : KRHTMLDOMIteratorDelegate
{
    QStringList calls;
    // A dash marks a null string, while an empty one stays empty. The expected lists use this to
    // show that fields left blank reach the delegate as null.
    static QString show(const QString &value) { return value.isNull() ? QStringLiteral("-") : value; }
    void DOMIteratorDidStartDocument(
        KRHTMLDOMIterator *, const QString &title, const QString &type, const QUrl &URL, const QUrl &base) override
    {
        calls << QStringLiteral("start %1|%2|%3|%4").arg(title, type, URL.toString(), base.toString());
    }
    void DOMIteratorDidFinishDocument(KRHTMLDOMIterator *) override { calls << "finish"; }
    void DOMIteratorDidObtainHTMLHead(KRHTMLDOMIterator *, const QString &head) override { calls << "head " + head; }
    void DOMIteratorDidStartStylesIteration(KRHTMLDOMIterator *) override { calls << "styles"; }
    void DOMIteratorDidFinishStylesIteration(KRHTMLDOMIterator *) override { calls << "/styles"; }
    void DOMIteratorDidBeginStylesheetWithMedia(
        KRHTMLDOMIterator *, const QString &media, const QString &href, bool canProcess) override
    {
        calls << QStringLiteral("sheet %1 %2 %3").arg(show(media), show(href), canProcess ? "yes" : "no");
    }
    void DOMIteratorDidEndStyleSheet(KRHTMLDOMIterator *) override { calls << "/sheet"; }
    void DOMIteratorDidObtainStyleRule(KRHTMLDOMIterator *, const QString &rule) override { calls << "rule " + show(rule); }
    void DOMIteratorDidStartElementsIteration(KRHTMLDOMIterator *) override { calls << "elements"; }
    void DOMIteratorDidFinishElementsIteration(KRHTMLDOMIterator *) override { calls << "/elements"; }
    void DOMIteratorDidBeginContainerElement(
        KRHTMLDOMIterator *, const QString &tag, const QString &attributes, const QString &styles) override
    {
        calls << QStringLiteral("<%1 %2 %3>").arg(show(tag), show(attributes), show(styles));
    }
    void DOMIteratorDidEndContainerElement(KRHTMLDOMIterator *, const QString &tag) override { calls << "</" + tag + ">"; }
    void DOMIteratorDidObtainSingleElement(KRHTMLDOMIterator *, const QString &tag, const QString &attributes,
        const QString &styles, const QString &text) override
    {
        calls << QStringLiteral("single %1 %2 %3 %4").arg(show(tag), show(attributes), show(styles), show(text));
    }
    void DOMIteratorDidReportError(KRHTMLDOMIterator *, const platform::ErrorPtr &error) override
    {
        calls << QStringLiteral("error %1 %2 %3").arg(error->domain()).arg(error->code()).arg(error->localizedDescription());
    }
};

// These are lookup keys, so they must match the iterator's script to the character, number
// included; otherwise the page gives an empty answer and the phase ends early.
const QString Styles = QStringLiteral("gGBWebPageIterator.nextPortionOfStyleRules(20)");
const QString Elements = QStringLiteral("gGBWebPageIterator.nextPortionOfElements(30)");

QString portion(const QStringList &commands)
{
    return commands.join(KRHTMLDOMIterator::OutputSeparator);
}

} // namespace

TEST(KRHTMLDOMIteratorTest, WalksInPortionsAndTurnsCommandsIntoCallsInOrder)
{
    platform::ScopedManualScheduler scheduler;
    FakePage page;
    page.answers["window.gGBWebPageIterator ? 'yes' : 'no'"] = { "no" };
    page.answers["gGBWebPageIterator.documentTitle();"] = { "Title" };
    page.answers["gGBWebPageIterator.documentType();"] = { "html" };
    page.answers["gGBWebPageIterator.documentURL();"] = { "http://127.0.0.1/a/page.html" };
    // Text that is no address reaches the delegate as an empty URL, hence nothing after the last
    // bar of the expected start call.
    page.answers["gGBWebPageIterator.documentBaseURL();"] = { "not an address" };
    page.answers["gGBWebPageIterator.documentHead();"] = { "<title>T</title>" };
    page.answers["gGBWebPageIterator.beginStylesIteration();"] = { "beginStylesIteration" };
    // Both spellings of undefined arrive as null, and the unknown command is skipped. A rule
    // without text reports an error and is still delivered as null. The second portion leaves the
    // print sheet open, so endStylesIteration has to close it, and the rule after that command
    // must not arrive.
    page.answers[Styles] = {
        portion({ "beginStyleSheet:<GBDiv>undefined<GBDiv>UnDeFiNeD<GBDiv>no", "beginStyleSheetRule:<GBDiv>a{}",
            "noSuchCommand<GBDiv>x", "beginStyleSheetRule:" }),
        portion({ "endStyleSheet", "beginStyleSheet:<GBDiv>print<GBDiv>http://127.0.0.1/s.css<GBDiv>yes",
            "beginStyleSheetRule:<GBDiv>b{}", "endStylesIteration", "beginStyleSheetRule:<GBDiv>never{}" }),
    };
    page.answers["gGBWebPageIterator.beginElementsIteration();"] = { "beginOfElementsIteration" };
    // The attribute text is handed over unsplit, with its separator still in it. The single
    // element has an empty tag name, which reports an error but does not keep its text from being
    // delivered.
    page.answers[Elements] = {
        portion({ "beginContainerElement:<GBDiv>BODY<GBDiv>a<GBEquals>1<GBDiv>", "singleElement:<GBDiv><GBDiv><GBDiv><GBDiv>t" }),
        portion({ "endContainerElement:<GBDiv>BODY", "endOfElementsIteration", "singleElement:<GBDiv>never" }),
    };

    Log log;
    KRHTMLDOMIterator iterator(page.evaluator());
    iterator.setDelegate(&log);
    iterator.iterate();
    // The script is put into the page before anything is asked of it.
    ASSERT_GE(page.evaluated.size(), 3);
    EXPECT_EQ(page.evaluated.mid(0, 3),
        QStringList({ "window.gGBWebPageIterator ? 'yes' : 'no'", "<script>", "gGBWebPageIterator.reset();" }));

    // One portion per pause, never more.
    for (int i = 0; i < 4; ++i) {
        // The pause lasts 10 ms: after 9 nothing new is asked, and one more lets the walk go on.
        // Four rounds are enough for two portions of styles and two of elements.
        const int before = page.evaluated.size();
        scheduler.advance(std::chrono::milliseconds(9));
        EXPECT_EQ(page.evaluated.size(), before);
        scheduler.advance(std::chrono::milliseconds(1));
    }

    // The styles call comes twice, once as the phase is entered and once for the
    // beginStylesIteration answer, so a delegate has to bear the repeat.
    EXPECT_EQ(log.calls,
        QStringList({
            "start Title|html|http://127.0.0.1/a/page.html|",
            "head <title>T</title>",
            "styles",
            "styles",
            "sheet - - no",
            "rule a{}",
            "error NSPOSIXErrorDomain -1 No css text is specified for rule",
            "rule -",
            "/sheet",
            "sheet print http://127.0.0.1/s.css yes",
            "rule b{}",
            "/sheet",
            "/styles",
            "elements",
            "<BODY a<GBEquals>1 ->",
            "error NSPOSIXErrorDomain -1 Empty tag name for container",
            "single - - - t",
            "</BODY>",
            "/elements",
            "finish",
        }));
    EXPECT_EQ(page.evaluated.count(Styles), 2);
    EXPECT_EQ(page.evaluated.count(Elements), 2);
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

TEST(KRHTMLDOMIteratorTest, EmptyAnswersEndEachPhase)
{
    struct Case
    {
        const char *name;
        QMap<QString, QStringList> answers;
        QStringList calls;
    };
    // In the second case the next portion is empty, so the styles phase ends with neither /sheet
    // nor /styles, and the elements phase then reports its end without a start. In the third, the
    // empty elements portion leads to finish without /elements. A delegate cannot count on paired
    // calls; finish is what closes these walks.
    const QList<Case> cases = {
        // A page that already holds the script (or a view that answers nothing): an empty document.
        { "nothing", { { "window.gGBWebPageIterator ? 'yes' : 'no'", { "yes" } } },
            { "start |||", "head ", "styles", "finish" } },
        { "empty styles portion",
            { { "gGBWebPageIterator.beginStylesIteration();", { "beginStylesIteration" } },
                { Styles, { portion({ "beginStyleSheet:<GBDiv><GBDiv><GBDiv>yes" }) } },
                { "gGBWebPageIterator.beginElementsIteration();", { "endOfElementsIteration" } } },
            { "start |||", "head ", "styles", "styles", "sheet - - yes", "/elements", "finish" } },
        { "styles end at once",
            { { "gGBWebPageIterator.beginStylesIteration();", { "endStylesIteration" } },
                { "gGBWebPageIterator.beginElementsIteration();", { "beginOfElementsIteration" } } },
            { "start |||", "head ", "styles", "/styles", "elements", "finish" } },
    };
    for (const Case &c : cases) {
        platform::ScopedManualScheduler scheduler;
        FakePage page;
        page.answers = c.answers;
        Log log;
        KRHTMLDOMIterator iterator(page.evaluator());
        iterator.setDelegate(&log);
        iterator.iterate();
        scheduler.advance(std::chrono::milliseconds(100));
        EXPECT_EQ(log.calls, c.calls) << c.name;
        // A page that answers "yes" already holds the script and is only reset.
        const bool holdsScript = c.answers.value("window.gGBWebPageIterator ? 'yes' : 'no'") == QStringList { "yes" };
        // Only the first case lists an answer to the check. The others give an empty one, which
        // counts as no, so the script is put in.
        EXPECT_EQ(page.evaluated.contains("<script>"), !holdsScript) << c.name;
    }
}

TEST(KRHTMLDOMIteratorTest, StopEndsTheWalkAndLaterPortionsEvaluateNothing)
{
    platform::ScopedManualScheduler scheduler;
    FakePage page;
    page.answers["gGBWebPageIterator.beginStylesIteration();"] = { "endStylesIteration" };
    page.answers["gGBWebPageIterator.beginElementsIteration();"] = { "beginOfElementsIteration" };
    page.answers[Elements] = { portion({ "singleElement:<GBDiv>#text<GBDiv><GBDiv><GBDiv>a" }) };
    Log log;
    KRHTMLDOMIterator iterator(page.evaluator());
    iterator.setDelegate(&log);
    iterator.iterate();
    ASSERT_EQ(scheduler.pendingCount(), 1);
    iterator.stop();
    iterator.stop();
    const int evaluated = page.evaluated.size();
    scheduler.advance(std::chrono::milliseconds(100));
    // Neither the pause that was pending nor a fresh iterate may ask the page anything once the
    // walk is stopped.
    iterator.iterate();
    EXPECT_EQ(page.evaluated.size(), evaluated);
    EXPECT_EQ(page.evaluated.count("gGBWebPageIterator.reset();"), 2); // creation and the first stop
    EXPECT_TRUE(iterator.isStopped());
    // Stopping brings no finish call, so whoever stops a walk must not wait for one.
    EXPECT_FALSE(log.calls.contains("finish"));
}

TEST(KRHTMLDOMIteratorTest, FrameIdsReachTheScriptOnlyAsStringLiterals)
{
    FakePage page;
    const QString hostile = QStringLiteral("x\"); alert(1); (\"\\");
    // Each quote gains a backslash and the backslash itself is doubled. The table matches exact
    // text, so true comes back only if the id was escaped in just this way.
    page.answers["gGBWebPageIterator.setCurrentDocument(\"x\\\"); alert(1); (\\\"\\\\\");"] = { "true" };
    page.answers["gGBWebPageIterator.setCurrentDocument(\"other\");"] = { "false" };
    KRHTMLDOMIterator iterator(page.evaluator());
    const int before = page.evaluated.size();

    QList<bool> results;
    iterator.setDocumentForFrame(QString(), [&](bool ok) { results << ok; });
    // A null id is refused without evaluating a script. The main queue is turned here so that its
    // false is in the list before the two later results are added.
    ASSERT_TRUE(testsupport::flushMainQueue());
    EXPECT_EQ(page.evaluated.size(), before);
    iterator.setDocumentForFrame(hostile, [&](bool ok) { results << ok; });
    iterator.setDocumentForFrame("other", [&](bool ok) { results << ok; });
    iterator.resetDocumentToParent();
    EXPECT_EQ(results, QList<bool>({ false, true, false }));
    EXPECT_EQ(page.evaluated.last(), "gGBWebPageIterator.setCurrentDocument(null);");
}

TEST(KRHTMLDOMIteratorTest, AWebViewThatGoesAwayEndsTheWalkAsAnEmptyDocument)
{
    if (!platform::WebView::isAvailable())
        GTEST_SKIP() << "no web engine";
    auto view = std::make_unique<platform::WebView>();
    view->loadHTMLString("<html><body><p>text</p></body></html>", QUrl("http://127.0.0.1/"));
    Log log;
    KRHTMLDOMIterator iterator(view.get());
    iterator.setDelegate(&log);
    iterator.iterate();
    // The iterator holds a plain pointer, and the view goes away before the walk has finished.
    // Scripts it can no longer answer must count as empty answers, which gives the same calls as
    // the "nothing" case above; a callback that never came would leave the walk waiting.
    view.reset();
    ASSERT_TRUE(testsupport::waitUntil([&] { return log.calls.contains("finish"); }));
    EXPECT_EQ(log.calls, QStringList({ "start |||", "head ", "styles", "finish" }));
}
