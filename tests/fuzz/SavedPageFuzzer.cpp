// Saving a web page for printing reads what the page itself says about its title, head, style
// rules, elements, attributes and frames, and the style sheets it links; any page can say
// anything. The input is a page walk: its fields, split at byte 0x1e, answer the walk's questions
// in the order they are asked (the page's address is fixed, on loopback). The saved page is
// written into the private folder and removed again. With the first field also taken as a style
// sheet, the style rewriter reads it. Nothing leaves the machine: every download goes through a
// proxy address where nothing listens.
#include "FuzzSupport.h"

#include "documents/SavedPages/KRCSSProcessor.h"
#include "documents/SavedPages/KRHTMLDOMBuilder.h"
#include "documents/SavedPages/KRHTMLStringExtension.h"
#include "platform/Scheduler.h"

#include <QtCore/QDir>
#include <QtCore/QThread>
#include <QtNetwork/QNetworkProxy>

#include <chrono>

namespace {

const QString kSavedPageURL = QStringLiteral("http://127.0.0.1:9/dir/page.html");
const QString kSavedPageBase = QStringLiteral("http://127.0.0.1:9/dir/");

struct SavedPageResult : KRHTMLDOMBuilderDelegate, KRCSSProcessorDelegate
{
    bool finished = false;
    void DOMBuilderDidFinishDocument(KRHTMLDOMBuilder *, const QString &, const platform::ErrorPtr &) override
    {
        finished = true;
    }
    void CSSProcessorDidFinish(KRCSSProcessor *) override { finished = true; }
    void CSSProcessorDidFailWithError(KRCSSProcessor *, const platform::ErrorPtr &) override { finished = true; }
};

platform::ManualScheduler &savedPageScheduler()
{
    static platform::ManualScheduler scheduler;
    return scheduler;
}

// Runs the loop and the clock until the work reports or a bounded number of rounds passes.
void savedPageRun(const bool &finished)
{
    for (int round = 0; round < 400 && !finished; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        savedPageScheduler().advance(std::chrono::milliseconds(50));
    }
}

void savedPageWalk(const QStringList &fields)
{
    auto next = std::make_shared<qsizetype>(0);
    auto iterator = std::make_unique<KRHTMLDOMIterator>(
        [fields, next](const QString &script, std::function<void(const QString &)> done) {
            QString answer;
            if (script.startsWith(QLatin1String("window.gGBWebPageIterator")))
                answer = QStringLiteral("yes");
            else if (script == QLatin1String("gGBWebPageIterator.documentURL();"))
                answer = kSavedPageURL;
            else if (script == QLatin1String("gGBWebPageIterator.documentBaseURL();"))
                answer = kSavedPageBase;
            else if (script.contains(QLatin1String("gGBWebPageIterator.")) && !script.contains(QLatin1String("reset()")))
                answer = fields.value((*next)++);
            if (done)
                done(answer);
        });
    SavedPageResult result;
    QString folder;
    {
        KRHTMLDOMBuilder builder(std::move(iterator), {});
        builder.setDelegate(&result);
        builder.startDOMBuilding();
        savedPageRun(result.finished);
        builder.stopDOMBuilding();
        folder = builder.documentFolderPath();
        // Whatever the builder left queued runs with it gone.
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    if (!folder.isEmpty())
        QDir(folder).removeRecursively();
}

void savedPageStyleSheet(const QString &text)
{
    (void)KRHTMLStringExtension::referenceURLRangesInStyle(text, KRRange::rangeWithLocation(0, quint64(text.size())));
    const QString folder = orviofuzz::homeFolder() + QStringLiteral("/sheet");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/style.css");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write(text.toUtf8());
    }
    SavedPageResult result;
    {
        KRCSSProcessor processor;
        processor.setDelegate(&result);
        processor.processCSSFile(path, QUrl(kSavedPageBase + QStringLiteral("style.css")));
        savedPageRun(result.finished);
        processor.stopProcessing();
    }
    QCoreApplication::processEvents();
    QDir(folder).removeRecursively();
}

} // namespace

// Each input saves a page through the event loop: fewer pseudo-random inputs in the ordinary
// test run.
extern "C" const unsigned OrvioFuzzReplayRandomInputs = 300;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // No GUI application: frames the walk cannot enter are skipped rather than opened in a web
    // view of their own.
    orviofuzz::startQt(false);
    platform::Scheduler::install(&savedPageScheduler());
    // Port 9 (discard) on loopback: nothing listens there, so every request fails at once.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), 9));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList fields = text.split(QChar(0x1e));
    savedPageWalk(fields);
    if (size > 0 && (data[0] & 1))
        savedPageStyleSheet(fields.value(0));
    // What the input let go of with deleteLater goes with it: an input whose allocations outlive it
    // is run again under the leak checker, which halved the rate.
    orviofuzz::endInput();
    return 0;
}
