/*
 * Exercises the file functions on a real temporary folder that holds one five-byte file and a link
 * back to the folder. The steps share these items and depend on their order: attributes and
 * existence are checked first, because the removals at the end take the items away.
 */
#include "platform/FileManager.h"

#include "platform/StandardPaths.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace FM = platform::FileManager;

TEST(FileManager, AttributesExistenceAndRemoval)
{
    QTemporaryDir folder(platform::StandardPaths::temporaryDirectory() + "/fm-XXXXXX");
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath("a.txt");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("hello");
    out.close();
    // Sets the mode outright, since the mode of a newly created file depends on the process umask.
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const QString link = folder.filePath("link");
    ASSERT_TRUE(QFile::link(folder.path(), link));

    const auto attributes = FM::attributesOfItemAtPath(file);
    ASSERT_TRUE(attributes);
    EXPECT_EQ(attributes->value(FM::FileType).toString(), FM::FileTypeRegular);
    EXPECT_EQ(attributes->value(FM::FileSize).toULongLong(), 5u);
    EXPECT_EQ(attributes->value(FM::FilePosixPermissions).toUInt(), 0600u);
    EXPECT_TRUE(attributes->value(FM::FileModificationDate).toDateTime().isValid());
    // Attributes describe the link itself, while the existence check below follows it to the
    // folder.
    EXPECT_EQ(FM::attributesOfItemAtPath(link)->value(FM::FileType).toString(), FM::FileTypeSymbolicLink);

    platform::ErrorPtr error;
    EXPECT_FALSE(FM::attributesOfItemAtPath(folder.filePath("none"), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), platform::Error::POSIXDomain);
    EXPECT_EQ(error->code(), ENOENT);

    bool directory = true;
    EXPECT_TRUE(FM::fileExistsAtPath(file, &directory));
    EXPECT_FALSE(directory);
    EXPECT_TRUE(FM::fileExistsAtPath(link, &directory)); // followed
    EXPECT_TRUE(directory);
    // The flag is still true from the link, so this shows that a failed lookup resets it.
    EXPECT_FALSE(FM::fileExistsAtPath(QString(), &directory));
    EXPECT_FALSE(directory);

    // Removing a link to a folder leaves the folder.
    EXPECT_TRUE(FM::removeItemAtPath(link));
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_TRUE(FM::removeItemAtPath(file));
    EXPECT_FALSE(QFile::exists(file));
    // Clears the error of the earlier lookup, so the code checked below can only come from the
    // second removal.
    error.reset();
    EXPECT_FALSE(FM::removeItemAtPath(file, &error));
    EXPECT_EQ(error->code(), ENOENT);
}
