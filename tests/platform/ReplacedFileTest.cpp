#include "platform/PropertyList.h"
#include "platform/ReplacedFile.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;

namespace {

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

mode_t modeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

QStringList filesIn(const QTemporaryDir &dir)
{
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Runs body in a forked child and gives its exit status; a child that hangs is ended by its alarm,
// which the status then shows.
int inForkedChild(const std::function<int()> &body)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(60);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

} // namespace

TEST(ReplacedFile, TheNewContentsAreInTheFileAtOnceAndThePreviousLinkGoesWithTheFlush)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.plist");
    ASSERT_TRUE(ReplacedFile::write(path, "first"));
    ReplacedFile::waitForFlushes();
    EXPECT_EQ(filesIn(dir), QStringList { "defaults.plist" });

    ReplacedFile::holdFlushes();
    ASSERT_TRUE(ReplacedFile::write(path, "second"));
    EXPECT_EQ(contentsOf(path), QByteArray("second"));
    EXPECT_EQ(contentsOf(ReplacedFile::previousPath(path)), QByteArray("first"));
    // A change before the flush keeps the contents last known on the disk, not the unflushed ones.
    ASSERT_TRUE(ReplacedFile::write(path, "third"));
    EXPECT_EQ(contentsOf(path), QByteArray("third"));
    EXPECT_EQ(contentsOf(ReplacedFile::previousPath(path)), QByteArray("first"));

    ReplacedFile::waitForFlushes();
    EXPECT_EQ(contentsOf(path), QByteArray("third"));
    EXPECT_EQ(filesIn(dir), QStringList { "defaults.plist" });
}

TEST(ReplacedFile, PermissionsAreKeptAndAFailedWriteLeavesTheFileAsItWas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.plist");
    const mode_t mask = ::umask(022);
    EXPECT_TRUE(ReplacedFile::write(path, "kept"));
    ::umask(mask);
    EXPECT_EQ(modeOf(path), mode_t(0644));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0600), 0);
    EXPECT_TRUE(ReplacedFile::write(path, "kept"));
    EXPECT_EQ(modeOf(path), mode_t(0600));

    EXPECT_FALSE(ReplacedFile::write(dir.filePath("missing/defaults.plist"), "nowhere"));
    // A folder in the file's place: the rename fails.
    ASSERT_TRUE(QDir(dir.path()).mkpath("taken/inside"));
    EXPECT_FALSE(ReplacedFile::write(dir.filePath("taken"), "nowhere"));
    ReplacedFile::waitForFlushes();
    EXPECT_EQ(contentsOf(path), QByteArray("kept"));
    EXPECT_EQ(filesIn(dir), QStringList { "defaults.plist" });

    // Written back in the place of a lost file, it takes the kept contents' permissions.
    QTemporaryDir lost;
    const QString restored = lost.filePath("defaults.plist");
    const QByteArray kept = QFile::encodeName(ReplacedFile::previousPath(restored));
    ASSERT_TRUE(QFile::copy(path, ReplacedFile::previousPath(restored)));
    ASSERT_EQ(::chmod(kept.constData(), 0600), 0);
    const mode_t before = ::umask(022);
    EXPECT_TRUE(ReplacedFile::write(restored, "back"));
    ::umask(before);
    EXPECT_EQ(modeOf(restored), mode_t(0600));
    ReplacedFile::waitForFlushes();
}

TEST(ReplacedFile, RemovingTakesThePreviousContentsAlong)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.plist");
    ASSERT_TRUE(ReplacedFile::write(path, "first"));
    ReplacedFile::holdFlushes();
    ASSERT_TRUE(ReplacedFile::write(path, "second"));
    ASSERT_TRUE(QFile::exists(ReplacedFile::previousPath(path)));
    EXPECT_TRUE(ReplacedFile::remove(path));
    EXPECT_TRUE(filesIn(dir).isEmpty());
    EXPECT_TRUE(ReplacedFile::remove(path)) << "a missing file is removed already";
    ReplacedFile::waitForFlushes();
    EXPECT_TRUE(filesIn(dir).isEmpty());
}

// Settings written just before the system went down, on a file system that may put a rename on
// the disk before the data: the file is missing, empty or unreadable, and the values before the
// change, kept aside, are read, written back and flushed.
TEST(ReplacedFile, ADamagedSettingsFileReadsTheValuesKeptBeforeItsLastChange)
{
    const struct
    {
        const char *what;
        std::optional<QByteArray> file;
    } cases[] = {
        { "missing", std::nullopt },
        { "empty", QByteArray() },
        { "zeros", QByteArray(64, '\0') },
        { "cut short", PropertyList::write(QVariantMap { { "Count", 9 } }, PropertyList::Format::Binary).left(20) },
        { "not a dictionary", PropertyList::write(QVariantList { 1, 2 }, PropertyList::Format::Binary) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath("defaults.plist");
        ASSERT_TRUE(PropertyList::writeFile(QVariantMap { { "SkipWelcomeScreens", true }, { "Count", 3 } },
                                            ReplacedFile::previousPath(path), PropertyList::Format::Binary));
        if (c.file) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*c.file);
        }
        ReplacedFile::holdFlushes();
        UserDefaults defaults(path);
        EXPECT_TRUE(defaults.boolForKey("SkipWelcomeScreens"));
        EXPECT_EQ(defaults.integerForKey("Count"), 3);
        EXPECT_EQ(UserDefaults(path).integerForKey("Count"), 3) << "the kept values are written back";
        EXPECT_TRUE(QFile::exists(ReplacedFile::previousPath(path))) << "kept until the file is flushed";
        ReplacedFile::waitForFlushes();
        EXPECT_EQ(filesIn(dir), QStringList { "defaults.plist" });
        EXPECT_EQ(UserDefaults(path).integerForKey("Count"), 3);
    }
}

TEST(ReplacedFile, ASoundFileIsReadOverItsPreviousContentsWhichItsFlushDrops)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.plist");
    ASSERT_TRUE(PropertyList::writeFile(QVariantMap { { "Count", 3 } }, ReplacedFile::previousPath(path)));
    ASSERT_TRUE(PropertyList::writeFile(QVariantMap { { "Count", 4 } }, path));
    UserDefaults defaults(path);
    EXPECT_EQ(defaults.integerForKey("Count"), 4);
    ReplacedFile::waitForFlushes();
    EXPECT_EQ(filesIn(dir), QStringList { "defaults.plist" });
}

// A settings file that is a link (to a shared or synced folder) stays a link: the file it points
// at takes the writes and keeps its previous contents beside it.
TEST(ReplacedFile, ALinkedSettingsFileIsWrittenThroughAndStaysALink)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("shared"));
    const QString target = dir.filePath("shared/defaults.plist");
    const QString path = dir.filePath("defaults.plist");
    ASSERT_EQ(::symlink("shared/defaults.plist", QFile::encodeName(path).constData()), 0);
    UserDefaults(path).setInteger(3, "Count");
    ReplacedFile::holdFlushes();
    UserDefaults(path).setInteger(4, "Count");
    EXPECT_TRUE(QFileInfo(path).isSymLink());
    EXPECT_EQ(UserDefaults(target).integerForKey("Count"), 4);
    EXPECT_EQ(ReplacedFile::previousPath(path), ReplacedFile::previousPath(target));
    EXPECT_TRUE(QFile::exists(ReplacedFile::previousPath(target)));
    ReplacedFile::waitForFlushes();
    EXPECT_EQ(filesIn(dir), QStringList { "defaults.plist" });
    EXPECT_EQ(QDir(dir.filePath("shared")).entryList(QDir::Files), QStringList { "defaults.plist" });
    EXPECT_TRUE(ReplacedFile::remove(path));
    EXPECT_TRUE(QFile::exists(target)) << "removing the link leaves the file it points at";
}

// Half-written copies left by a process that died before its rename are cleared when the settings
// are next read; those of a process that still runs, and files that only look alike, stay.
TEST(ReplacedFile, HalfWrittenCopiesOfProcessesThatEndedAreRemoved)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.plist");
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    const QString mine = QStringLiteral("defaults.plist.new-%1-1").arg(::getpid());
    const QString dead = QStringLiteral("defaults.plist.new-%1-7").arg(ended);
    for (const QString &name : { mine, dead, QStringLiteral("defaults.plist.new-x-1"), QStringLiteral("other.new-1-1") }) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    UserDefaults defaults(path);
    EXPECT_EQ(filesIn(dir), (QStringList { mine, "defaults.plist.new-x-1", "other.new-1-1" }));
}

TEST(ReplacedFile, ASettingIsReadAtOnceByAFreshReader)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.plist");
    UserDefaults defaults(path);
    defaults.setBool(true, "SkipWelcomeScreens");
    ReplacedFile::holdFlushes();
    defaults.setBool(true, "KRApplicationDidBecameInactiveKey");
    EXPECT_TRUE(UserDefaults(path).boolForKey("KRApplicationDidBecameInactiveKey"));
    EXPECT_TRUE(UserDefaults(path).boolForKey("SkipWelcomeScreens"));
    ReplacedFile::waitForFlushes();
}

TEST(ReplacedFile, ASettingOutlivesACrashOfTheProcessBeforeItsFlush)
{
    // The crash runs in a new process (with a flusher of its own) that runs this body again up to
    // it: the folder is made once, here, and handed over.
    static const char *const Folder = "ORVIO_TEST_CRASH_FOLDER";
    std::optional<QTemporaryDir> dir;
    if (!qEnvironmentVariableIsSet(Folder)) {
        dir.emplace();
        qputenv(Folder, QFile::encodeName(dir->path()));
    }
    const QString path = qEnvironmentVariable(Folder) + QStringLiteral("/defaults.plist");
    UserDefaults(path).setBool(true, "SkipWelcomeScreens");
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            UserDefaults crashing(path);
            ReplacedFile::holdFlushes();
            crashing.setObject(QStringLiteral("A4"), "LastPaper");
            crashing.synchronize();
            std::abort();
        },
        testing::KilledBySignal(SIGABRT), "");
    qunsetenv(Folder);
    UserDefaults after(path);
    EXPECT_EQ(after.stringForKey("LastPaper"), QStringLiteral("A4"));
    EXPECT_TRUE(after.boolForKey("SkipWelcomeScreens"));
    // The next start finds the link of the unflushed change and settles it.
    EXPECT_TRUE(QFile::exists(ReplacedFile::previousPath(path)));
    ReplacedFile::waitForFlushes();
    EXPECT_FALSE(QFile::exists(ReplacedFile::previousPath(path)));
}

// A child forked while the parent's flusher runs (as a launched program is) never touches the
// parent's lock: it writes and flushes its own changes at once.
TEST(ReplacedFile, AForkedChildWritesItsSettingsWithoutWaitingOnTheParentsFlusher)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.plist");
    const QString own = dir.filePath("child.plist");
    UserDefaults defaults(path);
    defaults.setInteger(1, "Count");
    ReplacedFile::holdFlushes();
    defaults.setInteger(2, "Count");
    const int status = inForkedChild([&] {
        UserDefaults inChild(own);
        inChild.setInteger(7, "Count");
        if (!inChild.synchronize() || QFile::exists(ReplacedFile::previousPath(own)))
            return 1;
        inChild.removePersistentDomain();
        if (QFile::exists(own))
            return 2;
        inChild.setInteger(8, "Count");
        ReplacedFile::waitForFlushes();
        return 0;
    });
    ReplacedFile::waitForFlushes();
    ASSERT_TRUE(WIFEXITED(status)) << "child ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(UserDefaults(own).integerForKey("Count"), 8);
    EXPECT_EQ(UserDefaults(path).integerForKey("Count"), 2);
    EXPECT_EQ(filesIn(dir), (QStringList { "child.plist", "defaults.plist" }));
}
