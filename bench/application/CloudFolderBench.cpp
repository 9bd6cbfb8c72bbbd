// A cloud folder at a person's scale: the Box stand-in's "Reports/Archive" holds 5,000 documents
// ("Report 0001.pdf" ...), listed as the service lists them (pages of at most 1,000), and so does
// "Reports/Backlog" ("Backlog 0001.pdf" ...), whose listing the service holds back until it is
// tapped. The started application is driven as the storage roads drive it (offscreen, the sign-in
// form filled by the roads' browser, synthesised taps and wheel steps):
//   readahead  the sign-in, and the listings the application reads ahead of a tap (Archive's):
//           from the root's first rows to the last page read
//   cold    the account's root > Reports > Backlog, nothing of it read before the tap (the
//           service answers its listing from the tap on): time to its first rows, then to the
//           whole listing; then back to Reports
//   open    Reports > Archive, read ahead, tapped as soon as its row shows: time to the
//           folder's first rows, then to the whole listing (every entry a row, the list no longer
//           loading); the listing's pages read ahead of the tap are counted
//   scroll  the list from top to bottom, one wheel step of 120 points every 16 ms (a frame),
//           until its last row shows
// For each step the longest time the interface thread went without turning its event loop (the
// roads' watchdog) and the resident memory after it; at the end the peak resident memory (VmHWM).
//
// Usage: build/bin/cloud-folder-bench (ORVIO_BENCH_ENTRIES=N for another count; ORVIO_BENCH_ANIMATIONS=1
// draws the transitions frame by frame).
// Prints one line per figure: "cloud: NAME VALUE UNIT". Fails when a step did not come within its
// limit (2 minutes).
#include "BenchFigures.h"
#include "CloudStorageRoad.h"

#include "ui/InputSynthesis.h"

#include "platform/ui/ScrollView.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTimer>

#include <cstdio>

namespace {

using cloudroad::RoadCloudStorageTest;
using platform::ui::View;

constexpr int kStepLimitMs = 120000;
const QString kFolderId = QStringLiteral("12");
const QString kFolderName = QStringLiteral("Archive");
const QString kColdFolderId = QStringLiteral("13");
const QString kColdFolderName = QStringLiteral("Backlog");

QString entryName(int i, const QString &prefix = QStringLiteral("Report"))
{
    return QStringLiteral("%1 %2.pdf").arg(prefix).arg(i, 4, 10, QLatin1Char('0'));
}

QString coldEntryName(int i)
{
    return entryName(i, QStringLiteral("Backlog"));
}

using benchfigures::statusKiB;

void figure(const char *name, double value, const char *unit)
{
    benchfigures::print("cloud", name, value, unit);
}

void memoryFigure(const char *name)
{
    benchfigures::printMemory("cloud", name);
}

void loadAverage(const char *when)
{
    QFile load(QStringLiteral("/proc/loadavg"));
    if (load.open(QIODevice::ReadOnly))
        std::printf("cloud: load-average-%s %s\n", when, load.readAll().trimmed().constData());
    std::fflush(stdout);
}

// Settles for a moment, as a person looks at the screen.
void settle(int ms)
{
    testsupport::waitUntil([] { return false; }, ms);
}

class CloudFolderBench : public RoadCloudStorageTest
{
protected:
    // The list whose rows name the folder's entries.
    platform::ui::TableView *entryList(const QString &prefix = QStringLiteral("Report "))
    {
        for (auto *table : window().findChildren<platform::ui::TableView *>()) {
            if (!isShown(table))
                continue;
            for (auto *label : table->findChildren<platform::ui::Label *>())
                if (label->text().startsWith(prefix))
                    return table;
        }
        return nullptr;
    }
    static int rowsOf(platform::ui::TableView *table)
    {
        int rows = 0;
        for (int s = 0; s < table->numberOfSections(); ++s)
            rows += table->numberOfRowsInSection(s);
        return rows;
    }
};

TEST_F(CloudFolderBench, BoxFolderOpensAndScrolls)
{
    const int entries = std::max(1, qEnvironmentVariableIntValue("ORVIO_BENCH_ENTRIES") ?: 5000);
    testsupport::BoxServiceStandIn standIn;
    standIn.setUserName(testsupport::trycontent::AccountName);
    standIn.addFolder(QStringLiteral("11"), testsupport::trycontent::FolderName);
    standIn.addFolder(kFolderId, kFolderName, QStringLiteral("11"));
    standIn.addFolder(kColdFolderId, kColdFolderName, QStringLiteral("11"));
    const QByteArray body = testsupport::trycontent::planPDF();
    for (int i = 1; i <= entries; ++i) {
        standIn.addFile(QString::number(100000 + i), entryName(i), body, kFolderId, 250000 + 37 * i);
        standIn.addFile(QString::number(200000 + i), coldEntryName(i), body, kColdFolderId, 250000 + 37 * i);
    }
    // Backlog's listing is answered from its tap on.
    const QByteArray coldListing = QStringLiteral("/folders/%1/items").arg(kColdFolderId).toLatin1();
    standIn.server().holdResponsesTo([coldListing](const testsupport::HttpRequest &request) {
        return request.path().endsWith(coldListing);
    });
    pointAt(standIn.defaults());
    installBrowser(standIn.signInPage());
    loadAverage("start");
    QElapsedTimer clock;

    setDevice(false);
    benchfigures::chooseAnimations("cloud");
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(listenForOpenedURLs());
    ASSERT_TRUE(waitForText(QStringLiteral("Cloud"), 30000)) << qPrintable(shownTextsJoined());
    // Pages of the big folder's listing asked for so far.
    const auto listingPages = [&] {
        return int(
            standIn.apiLog().filter(QRegularExpression(QStringLiteral("folders/%1/items").arg(kFolderId))).size());
    };
    tapText(QStringLiteral("Cloud"));
    {
        // The application reads the new account's folders ahead, the big one's pages too: from the
        // root's first rows to the last page read, and the longest stall from the sign-in on.
        testsupport::StallWatchdog watchdog;
        ASSERT_NO_FATAL_FAILURE(tapProvider(QStringLiteral("Box")));
        ASSERT_TRUE(testsupport::waitUntil(
            [&] {
                return findText(testsupport::trycontent::FolderName) != nullptr
                    || !rowText(testsupport::trycontent::FolderName).isEmpty();
            },
            kStepLimitMs))
            << "browser: " << qPrintable(browserProblems.join(QStringLiteral("; ")))
            << "; shown: " << qPrintable(shownTextsJoined());
        clock.start();
        const int pages = (entries + 999) / 1000;
        if (testsupport::waitUntil([&] { return listingPages() >= pages; }, kStepLimitMs))
            figure("readahead-last-page", clock.elapsed(), "ms");
        ASSERT_NO_FATAL_FAILURE(expectHandOversTaken());
        ASSERT_TRUE(waitForAddedToastGone()) << qPrintable(shownTextsJoined());
        settle(1000);
        figure("readahead-longest-stall", watchdog.longestMs(), "ms");
    }
    memoryFigure("memory-root");

    // The row of a folder of Reports, named alone or with its count.
    const auto folderRow = [&](const QString &name) -> View * {
        View *row = nullptr;
        for (const QString &text : shownTexts())
            if (text == name || text.startsWith(name + QStringLiteral(" (")))
                row = findText(text);
        return row;
    };
    {
        // Nothing of Backlog was read before its tap: the application asks for its listing then.
        tapText(rowText(testsupport::trycontent::FolderName));
        View *folder = nullptr;
        ASSERT_TRUE(testsupport::waitUntil([&] { return (folder = folderRow(kColdFolderName)) != nullptr; },
            kStepLimitMs))
            << qPrintable(shownTextsJoined());
        const QPointF at = folder->mapTo(&window(), folder->rect().center());
        testsupport::StallWatchdog watchdog;
        clock.start();
        testsupport::tap(window(), at);
        standIn.server().holdResponsesTo({});
        standIn.server().releaseAll();
        ASSERT_TRUE(testsupport::waitUntil([&] { return findText(coldEntryName(1)) != nullptr; }, kStepLimitMs))
            << qPrintable(shownTextsJoined());
        figure("cold-open-first-rows", clock.elapsed(), "ms");
        platform::ui::TableView *coldList = nullptr;
        ASSERT_TRUE(testsupport::waitUntil(
            [&] {
                coldList = entryList(QStringLiteral("Backlog "));
                return coldList && rowsOf(coldList) >= entries;
            },
            kStepLimitMs))
            << "rows: " << (coldList ? rowsOf(coldList) : -1);
        figure("cold-open-whole-listing", clock.elapsed(), "ms");
        settle(1000);
        figure("cold-open-longest-stall", watchdog.longestMs(), "ms");
        memoryFigure("memory-cold-opened");
        tapBack();
    }

    platform::ui::TableView *list = nullptr;
    {
        testsupport::StallWatchdog watchdog;
        // The application reads the listings of the folders on show ahead of a tap: the big folder
        // is tapped the moment its row shows, its pages read ahead until then counted.
        View *folder = nullptr;
        ASSERT_TRUE(testsupport::waitUntil(
            [&] {
                for (const QString &text : shownTexts())
                    if (text == kFolderName || text.startsWith(kFolderName + QStringLiteral(" (")))
                        folder = findText(text);
                return folder != nullptr;
            },
            kStepLimitMs))
            << qPrintable(shownTextsJoined());
        const QPointF at = folder->mapTo(&window(), folder->rect().center());
        figure("pages-before-tap", listingPages(), "");
        clock.start();
        testsupport::tap(window(), at);
        ASSERT_TRUE(testsupport::waitUntil([&] { return findText(entryName(1)) != nullptr; }, kStepLimitMs))
            << qPrintable(shownTextsJoined());
        figure("open-first-rows", clock.elapsed(), "ms");
        ASSERT_TRUE(testsupport::waitUntil(
            [&] {
                list = entryList();
                return list && rowsOf(list) >= entries && !rowText(entryName(1)).isEmpty();
            },
            kStepLimitMs))
            << "rows: " << (list ? rowsOf(list) : -1);
        figure("open-whole-listing", clock.elapsed(), "ms");
        figure("open-rows", rowsOf(list), "");
        figure("pages-at-listing", listingPages(), "");
        settle(1000);
        figure("open-longest-stall", watchdog.longestMs(), "ms");
        memoryFigure("memory-opened");
    }

    {
        const QPointF centre = list->mapTo(&window(), list->rect().center());
        const auto atBottom
            = [&] { return list->contentOffset().y() + list->bounds().height() >= list->contentSize().height() - 1; };
        int steps = 0;
        QTimer frames;
        frames.setInterval(16);
        QObject::connect(&frames, &QTimer::timeout, [&] {
            if (atBottom())
                return;
            testsupport::wheel(window(), centre, -360);
            ++steps;
        });
        testsupport::StallWatchdog watchdog;
        clock.start();
        frames.start();
        ASSERT_TRUE(testsupport::waitUntil(atBottom, 10 * kStepLimitMs)) << "offset " << list->contentOffset().y();
        frames.stop();
        const qint64 scrolled = clock.elapsed();
        ASSERT_TRUE(testsupport::waitUntil([&] { return findText(entryName(entries)) != nullptr; }, kStepLimitMs))
            << qPrintable(shownTextsJoined());
        figure("scroll-longest-stall", watchdog.longestMs(), "ms");
        figure("scroll-time", scrolled, "ms");
        figure("scroll-steps", steps, "");
        figure("scroll-points", list->contentSize().height(), "pt");
        memoryFigure("memory-scrolled");
    }
    figure("memory-peak", statusKiB("VmHWM:") / 1024.0, "MiB");
    loadAverage("end");
}

} // namespace
