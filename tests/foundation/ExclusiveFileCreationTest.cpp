/*
 * Checks functions that pick a free file name and create the file in the same call, so that a
 * returned path is already taken for everyone else. One counts up from a base name; the other puts
 * a generated start before a given suffix. Failure is a null path, with an optional error saying
 * why. The last test has threads compete for one base name to show that picking and creating
 * cannot be split by another caller.
 */
#include "foundation/ExclusiveFileCreation.h"

#include "platform/StandardPaths.h"

#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

using namespace MPExtension;

TEST(ExclusiveFileCreationTest, NamesCountUpAndTheFileExistsAtOnce)
{
    QTemporaryDir folder(platform::StandardPaths::temporaryDirectory() + "/ex-XXXXXX");
    ASSERT_TRUE(folder.isValid());
    const QString first = createUniqueFileInFolder(folder.path(), "Image", "jpg");
    EXPECT_EQ(first, folder.path() + "/Image.jpg");
    EXPECT_TRUE(QFileInfo::exists(first));
    // Neither the group nor others may read the new file.
    EXPECT_EQ(QFileInfo(first).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    // The first call left Image.jpg on disk, so the same request now moves on to the next number.
    EXPECT_EQ(createUniqueFileInFolder(folder.path(), "Image", "jpg"), folder.path() + "/Image_1.jpg");

    const QString spool = createTemporaryFileWithSuffix(folder.path(), "notes.txt_Spool.pdf");
    EXPECT_TRUE(spool.endsWith("notes.txt_Spool.pdf"));
    EXPECT_TRUE(QFileInfo(spool).fileName().startsWith("tmp_"));
    EXPECT_TRUE(QFileInfo::exists(spool));
    // A suffix cannot leave the folder.
    const QString escaped = createTemporaryFileWithSuffix(folder.path(), "../../x.pdf");
    EXPECT_EQ(QFileInfo(escaped).absolutePath(), folder.path());

    platform::ErrorPtr error;
    EXPECT_TRUE(createUniqueFileInFolder(folder.path() + "/missing", "Image", "jpg", &error).isNull());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), platform::Error::POSIXDomain);
    // A base name with a path in it is refused, unlike the suffix above, which still produced a
    // file inside the folder.
    EXPECT_TRUE(createUniqueFileInFolder(folder.path(), "../Image", "jpg").isNull());
    EXPECT_TRUE(createTemporaryFileWithSuffix(folder.path() + "/missing", "x").isNull());
}

TEST(ExclusiveFileCreationTest, RacingWritersNeverShareAName)
{
    QTemporaryDir folder(platform::StandardPaths::temporaryDirectory() + "/ex-XXXXXX");
    ASSERT_TRUE(folder.isValid());
    std::mutex mutex;
    QList<QString> paths;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 25; ++i) {
                const QString path = createUniqueFileInFolder(folder.path(), "Image", "pdf");
                // The lock guards the list alone and is taken after the file is created, so the
                // creating calls can really overlap.
                std::lock_guard lock(mutex);
                paths.append(path);
            }
        });
    }
    // All threads must be done before paths is read below without the lock.
    for (auto &thread : threads)
        thread.join();
    // 8 threads × 25 files make 200 distinct paths. A single failed call could hide here as one
    // distinct null string, hence the separate check after it.
    EXPECT_EQ(QSet<QString>(paths.begin(), paths.end()).size(), 200);
    EXPECT_FALSE(paths.contains(QString()));
}
