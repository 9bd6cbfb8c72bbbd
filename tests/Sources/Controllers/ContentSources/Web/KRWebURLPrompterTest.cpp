/*
 * Checks the store of remembered web addresses: its limit of thirty, its order by date and the
 * property list it keeps on disk. Tests give a store a fresh folder, remember numbered addresses
 * and compare what is in memory with the file, read by Python or by a second store on the same
 * folder. Where order matters, a manual clock is moved one second after each address, so every
 * entry gets a date of its own.
 */
#include "Sources/Controllers/ContentSources/Web/KRWebURLPrompter.h"

#include "platform/Scheduler.h"

#include "tests/support/TestSupport.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace std::chrono_literals;

namespace {

// Different numbers give different hosts, so no two of these addresses fall together in the store.
QUrl numbered(int n)
{
    return QUrl(QStringLiteral("http://site%1.example/").arg(n));
}

// The file's entries as python3's plistlib reads them: "address date" lines, sorted.
QStringList readWithPlistlib(const QString &path)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
        { QStringLiteral("-c"),
            QStringLiteral("import plistlib,sys\n"
                           "d=plistlib.load(open(sys.argv[1],'rb'))\n"
                           "for k in sorted(d): print(k, d[k].isoformat())\n"),
            path });
    // A failure comes back as a single line of text, so the caller's check of the line count fails
    // and prints the reason.
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        return { QStringLiteral("python3 failed: ") + QString::fromUtf8(python.readAllStandardError()) };
    return QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Gives 0 when the file cannot be examined, so a caller must rule out 0 before comparing two
// results.
ino_t inodeOf(const QString &path)
{
    struct stat info
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

} // namespace

TEST(KRWebURLPrompterTest, TheThirtyFirstAddressDropsTheOldestAndTheFileReadsBack)
{
    platform::ScopedManualScheduler clock;
    const QString folder = testsupport::freshFolder();
    KRWebURLPrompter prompter(folder);
    for (int n = 1; n <= 31; ++n) {
        prompter.rememberURL(numbered(n));
        clock.advance(1000ms);
    }
    EXPECT_EQ(prompter.cachedURLs().size(), 30);
    EXPECT_FALSE(prompter.cachedURLs().contains(numbered(1).toString()));
    EXPECT_EQ(prompter.newestURLString(), numbered(31).toString());
    EXPECT_EQ(prompter.oldestURLString(), numbered(2).toString());
    EXPECT_EQ(prompter.lastRememberedURL(), numbered(31));

    const QStringList lines = readWithPlistlib(prompter.URLCachePath());
    ASSERT_EQ(lines.size(), 30) << lines.join(QLatin1Char('\n')).toStdString();
    // The clock starts at 12:00:00 and has been moved thirty times by one second when the 31st
    // address is remembered, hence 12:00:30.
    EXPECT_TRUE(lines.contains(QStringLiteral("http://site31.example/ 2026-01-01T12:00:30")));

    // A new store reads the same history.
    KRWebURLPrompter again(folder);
    EXPECT_EQ(again.cachedURLs().size(), 30);
    EXPECT_EQ(again.lastRememberedURL(), numbered(31));
    EXPECT_EQ(again.allURLs().size(), 30);
}

TEST(KRWebURLPrompterTest, RememberingAStoredAddressWhenFullLeavesTwentyNine)
{
    platform::ScopedManualScheduler clock;
    KRWebURLPrompter prompter(testsupport::freshFolder());
    for (int n = 1; n <= 30; ++n) {
        prompter.rememberURL(numbered(n));
        clock.advance(1000ms);
    }
    // A full store drops its oldest entry, site 1, even though site 10 is already there and merely
    // gets a new date: 30 - 1 = 29.
    prompter.rememberURL(numbered(10));
    EXPECT_EQ(prompter.cachedURLs().size(), 29);
    EXPECT_EQ(prompter.newestURLString(), numbered(10).toString());
    EXPECT_FALSE(prompter.cachedURLs().contains(numbered(1).toString()));
}

TEST(KRWebURLPrompterTest, EmptyAddressesAreIgnoredAndUnreadableFilesStartEmpty)
{
    const QString folder = testsupport::freshFolder();
    // Written before the store is made, so the store meets a file it cannot parse and has to start
    // empty.
    ASSERT_TRUE(testsupport::writeFile(folder + QStringLiteral("/cachedURLs.plist"), "not a property list"));
    KRWebURLPrompter prompter(folder);
    EXPECT_TRUE(prompter.cachedURLs().isEmpty());
    EXPECT_TRUE(prompter.newestURLString().isEmpty());
    EXPECT_TRUE(prompter.lastRememberedURL().isEmpty());
    prompter.rememberURL(QUrl());
    EXPECT_TRUE(prompter.cachedURLs().isEmpty());
}

TEST(KRWebURLPrompterTest, TheHistoryIsReplacedWholeNotRewrittenInPlace)
{
    platform::ScopedManualScheduler clock;
    const QString folder = testsupport::freshFolder();
    KRWebURLPrompter prompter(folder);
    prompter.rememberURL(numbered(1));
    const ino_t first = inodeOf(prompter.URLCachePath());
    // Without this, a file that was never written would give 0 and the comparison below would pass
    // for the wrong reason.
    ASSERT_NE(first, ino_t(0));
    clock.advance(1000ms);
    prompter.rememberURL(numbered(2));
    // A new file took the old one's place: a crash while writing leaves the old history whole.
    EXPECT_NE(inodeOf(prompter.URLCachePath()), first);
    EXPECT_EQ(KRWebURLPrompter(folder).cachedURLs().size(), 2);
}

TEST(KRWebURLPrompterTest, RemovingAllDeletesTheFile)
{
    KRWebURLPrompter prompter(testsupport::freshFolder());
    prompter.rememberURL(numbered(1));
    ASSERT_TRUE(QFile::exists(prompter.URLCachePath()));
    prompter.removeAllURLs();
    // The file itself has to go; an empty property list left behind would not do.
    EXPECT_FALSE(QFile::exists(prompter.URLCachePath()));
    EXPECT_TRUE(prompter.allURLs().isEmpty());
}
