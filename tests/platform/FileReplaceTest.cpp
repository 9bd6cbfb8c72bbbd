/*
 * Runs file replacement on real files in temporary folders and checks contents, mode bits and
 * leftover entries. Cases that need a resource limit, a fork or a crash run in a child process,
 * and the parent then judges the wait status and the files left on disk.
 */
#include "platform/FileReplace.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <csignal>
#include <functional>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;

namespace {

// Keeps the permission, setuid, setgid and sticky bits. A failed stat gives 0, which matches none
// of the modes expected here.
mode_t modeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs body in a child process and gives its exit status; a child that hangs is ended by its alarm.
int inChild(const std::function<int()> &body)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(60);
        ::_exit(body());
    }
    // The raw wait status is returned, so callers must test WIFEXITED or WIFSIGNALED before taking
    // a code from it.
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

} // namespace

TEST(FileReplace, ReplacesTheContentsKeepingThePermissionsAndLeavesNothingBeside)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.plist");
    // A fixed umask makes the expected mode predictable: 0666 without the bits of 022 is 0644. The
    // mask belongs to the whole process, so the old one is restored right after the call.
    const mode_t mask = ::umask(022);
    EXPECT_TRUE(replaceFileContents(path, "first"));
    ::umask(mask);
    EXPECT_EQ(modeOf(path), mode_t(0644));

    // 0600 differs from the 0644 seen above, so finding it after the second write proves the mode
    // was carried over.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0600), 0);
    EXPECT_TRUE(replaceFileContents(path, "second"));
    EXPECT_EQ(contentsOf(path), QByteArray("second"));
    EXPECT_EQ(modeOf(path), mode_t(0600));
    waitForFileFlushes();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "settings.plist" });
}

TEST(FileReplace, AFailedWriteKeepsTheOldContentsAndLeavesNothingBeside)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.plist");
    ASSERT_TRUE(replaceFileContents(path, "kept"));
    // A file size limit makes the write fail part-way, for the superuser too.
    const int status = inChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        // Two bytes are fewer than the four of "lost". With SIGXFSZ ignored, exceeding the limit
        // makes the write fail instead of killing the child, and the limit ends with the child.
        const rlimit limit { 2, 2 };
        ::setrlimit(RLIMIT_FSIZE, &limit);
        return replaceFileContents(path, "lost") ? 1 : 0;
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the failed write was reported as made";
    EXPECT_EQ(contentsOf(path), QByteArray("kept"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "settings.plist" });
    EXPECT_FALSE(replaceFileContents(dir.filePath("missing/settings.plist"), "nowhere"));
}

TEST(FileReplace, AChildForkedAfterAFlushStillWritesAndFlushes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(replaceFileContents(dir.filePath("parent"), "p"));
    waitForFileFlushes();
    // Only the forking thread exists in the child, so a helper thread of the parent's would be
    // gone. If the child hangs, its alarm turns that into a signal, which WIFEXITED reports below.
    const int status = inChild([&] {
        if (!replaceFileContents(dir.filePath("child"), "c"))
            return 1;
        waitForFileFlushes();
        return 0;
    });
    ASSERT_TRUE(WIFEXITED(status)) << "child ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(contentsOf(dir.filePath("child")), QByteArray("c"));
}

TEST(FileReplace, ASettingSynchronisedIsInTheFileWhenTheProcessCrashesRightAfter)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.plist");
    const int status = inChild([&] {
        UserDefaults defaults(path);
        defaults.setBool(true, "KRApplicationDidBecameInactiveKey");
        defaults.synchronize();
        // Aborting skips the destructor of the defaults, so only synchronize can have put the
        // value in the file.
        std::abort();
        return 0;
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(UserDefaults(path).boolForKey("KRApplicationDidBecameInactiveKey"));
}
