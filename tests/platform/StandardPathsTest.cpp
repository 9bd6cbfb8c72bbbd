/*
 * Checks that the temporary directory is a folder beneath XDG_RUNTIME_DIR open to its owner alone,
 * and that makePrivateDirectory returns false for a symbolic link even when that link leads to a
 * real directory.
 */
#include "platform/StandardPaths.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <sys/stat.h>

using namespace platform;

TEST(StandardPaths, TemporaryFolderIsPrivateAndNotTheSharedOne)
{
    const QString path = StandardPaths::temporaryDirectory();
    EXPECT_TRUE(path.startsWith(QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR")) + "/orvio/"));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // The mask leaves out the file type bits, which st_mode holds too.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(StandardPaths, RefusesALinkInPlaceOfAFolder)
{
    const QString base = StandardPaths::cachesDirectory();
    const QString link = base + "/link";
    QFile::link(QDir::rootPath(), link);
    EXPECT_FALSE(StandardPaths::makePrivateDirectory(link));
}
