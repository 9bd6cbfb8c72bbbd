/*
 * Checks that a file or folder on disk is removed once the last shared pointer to its reference
 * object has gone, and not before. The tests drop their owners, wait for the global queue, where a
 * removal may still be pending, and then look at the disk.
 */
#include "foundation/KRAutoremovableFile.h"

#include "platform/Dispatch.h"
#include "platform/StandardPaths.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class KRAutoremovableFileTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    QString makeFile(const QString &name)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("data");
        return path;
    }

    // QTemporaryDir fills in the XXXXXX and deletes the folder together with the fixture.
    QTemporaryDir folder { platform::StandardPaths::temporaryDirectory() + "/autoremove-XXXXXX" };
};

} // namespace

TEST_F(KRAutoremovableFileTest, FileGoesWithItsLastOwner)
{
    const QString path = makeFile("spool.prn");
    KRAutoremovableFilePtr first = KRAutoremovableFile::fileWithPath(path);
    ASSERT_TRUE(first);
    KRFilePtr second = first; // another owner, through the base type
    std::shared_ptr<KRFile> third = second;

    first.reset();
    second.reset();
    // Waits although no removal is expected, so that a premature one would have run before the
    // check.
    platform::Dispatch::waitForGlobalQueue();
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(third->path(), path);

    third.reset();
    platform::Dispatch::waitForGlobalQueue();
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(KRAutoremovableFileTest, FolderGoesWithEverythingInIt)
{
    const QString inner = folder.filePath("download");
    ASSERT_TRUE(QDir().mkpath(inner + "/nested/deeper"));
    makeFile("download/a.txt");
    makeFile("download/nested/deeper/b.txt");
    // A link inside the folder is removed, not followed.
    const QString outside = makeFile("keep.txt");
    ASSERT_TRUE(QFile::link(outside, inner + "/link-to-keep"));
    // Points back at the fixture's folder, so a removal that followed links would reach keep.txt
    // too.
    ASSERT_TRUE(QFile::link(folder.path(), inner + "/link-to-parent"));

    {
        // This is the sole owner, so the end of the block triggers the removal.
        const auto file = KRAutoremovableFile::fileWithURL(QUrl::fromLocalFile(inner));
        EXPECT_TRUE(file->isDirectory());
    }
    platform::Dispatch::waitForGlobalQueue();
    EXPECT_FALSE(QFile::exists(inner));
    EXPECT_TRUE(QFile::exists(outside));
}

TEST_F(KRAutoremovableFileTest, MissingFilesAndRemoteURLsGoQuietly)
{
    {
        const auto missing = KRAutoremovableFile::fileWithPath(folder.filePath("never-made"));
        const auto remote = KRAutoremovableFile::fileWithURL(QUrl("https://example.com/x"));
        EXPECT_TRUE(missing);
        EXPECT_TRUE(remote);
    }
    // An empty path gives a null pointer, while the missing file and the remote URL above still
    // give objects.
    EXPECT_FALSE(KRAutoremovableFile::fileWithPath(QString()));
    platform::Dispatch::waitForGlobalQueue();
    EXPECT_TRUE(QDir(folder.path()).exists());
}
