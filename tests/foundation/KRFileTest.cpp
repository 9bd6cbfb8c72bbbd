/*
 * Checks what a plain file reference reports about its target: URL, local path, directory flag and
 * attributes. The first test uses real items in a temporary folder and a missing one, the second
 * uses references that have no local path or a relative one.
 */
#include "foundation/KRFile.h"

#include "platform/FileManager.h"
#include "platform/StandardPaths.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

TEST(KRFile, NamesALocalFile)
{
    QTemporaryDir folder(platform::StandardPaths::temporaryDirectory() + "/krfile-XXXXXX");
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("doc.pdf");
    QFile data(path);
    ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    data.write("12345");
    // Closing flushes the five bytes to disk, which the size check below depends on.
    data.close();

    {
        const KRFilePtr file = KRFile::fileWithPath(path);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->URL(), QUrl::fromLocalFile(path));
        EXPECT_EQ(file->path(), path);
        EXPECT_FALSE(file->isDirectory());
        const auto attributes = file->fileAttributes();
        ASSERT_TRUE(attributes);
        EXPECT_EQ(attributes->value(platform::FileManager::FileSize).toULongLong(), 5u);
        EXPECT_EQ(
            attributes->value(platform::FileManager::FileType).toString(), platform::FileManager::FileTypeRegular);
    }
    // A plain reference never deletes its file.
    EXPECT_TRUE(QFile::exists(path));

    const KRFilePtr directory = KRFile::fileWithPath(folder.path());
    EXPECT_TRUE(directory->isDirectory());
    EXPECT_EQ(directory->fileAttributes()->value(platform::FileManager::FileType).toString(),
        platform::FileManager::FileTypeDirectory);

    // A reference can name something that does not exist; its attributes are then absent, not an
    // empty map.
    const KRFilePtr missing = KRFile::fileWithPath(folder.filePath("missing"));
    EXPECT_FALSE(missing->isDirectory());
    EXPECT_FALSE(missing->fileAttributes());
}

TEST(KRFile, ReferencesWithoutALocalPath)
{
    // Null and empty paths both give no object, unlike the empty URL further down.
    EXPECT_FALSE(KRFile::fileWithPath(QString()));
    EXPECT_FALSE(KRFile::fileWithPath(""));

    const KRFilePtr remote = KRFile::fileWithURL(QUrl("http://example.com/a.pdf"));
    ASSERT_TRUE(remote);
    EXPECT_EQ(remote->URL(), QUrl("http://example.com/a.pdf"));
    // A remote URL has no local path, so the disk queries answer as they do for a missing file.
    EXPECT_TRUE(remote->path().isNull());
    EXPECT_FALSE(remote->isDirectory());
    EXPECT_FALSE(remote->fileAttributes());

    // Even an empty URL gives an object, whose path is null.
    const KRFilePtr none = KRFile::fileWithURL(QUrl());
    EXPECT_TRUE(none->path().isNull());

    // A relative path is taken from the working folder.
    const KRFilePtr relative = KRFile::fileWithPath("some/file.txt");
    EXPECT_EQ(relative->path(), QDir::current().absoluteFilePath("some/file.txt"));
}
