/*
 * Exercises two file helpers on real folders: one proposes an unused path by counting up, the
 * other copies a file into a fresh private folder, optionally with bytes before and after the
 * contents. The fixture supplies a scratch folder for sources, while copies go to the
 * application's temporary directory and need their own removal. Results come back through optional
 * pointers, which keep their old values on failure. Tests that hand a copy's folder to
 * KRAutoremovableFile then wait for the global queue before they end or look at the disk.
 */
#include "foundation/FileManagerExtension.h"

#include "foundation/KRAutoremovableFile.h"
#include "platform/Dispatch.h"
#include "platform/StandardPaths.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace MPExtension;

namespace {

class FileManagerExtensionTest : public ::testing::Test
{
protected:
    // A failed ASSERT here keeps the test body from running without a folder.
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    // Returning destroys the QFile, which closes it and flushes the data, so the path is ready to
    // read. An existing file of that name is overwritten.
    QString makeFile(const QString &name, const QByteArray &data)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        return path;
    }

    // Returns the permission bits along with set-user-ID, set-group-ID and sticky, so a comparison
    // with 0700 also demands that those three are off.
    static uint mode(const QString &path)
    {
        struct stat info
        {
        };
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        return info.st_mode & 07777;
    }

    // The test framework makes a new fixture object for each test, so each starts with an empty
    // folder, removed when the object goes.
    QTemporaryDir folder { platform::StandardPaths::temporaryDirectory() + "/fm-XXXXXX" };
};

} // namespace

TEST_F(FileManagerExtensionTest, UniquePathsCountUp)
{
    const QString dir = folder.path();
    EXPECT_EQ(uniquePathInFolder(dir, "Image", nullptr, "jpg"), dir + "/Image.jpg");
    // uniquePathInFolder just proposes a path. Without creating the file here, the next call would
    // give Image.jpg again.
    makeFile("Image.jpg", "x");
    EXPECT_EQ(uniquePathInFolder(dir, "Image", nullptr, "jpg"), dir + "/Image_1.jpg");
    makeFile("Image_1.jpg", "x");
    EXPECT_EQ(uniquePathInFolder(dir, "Image", nullptr, "jpg"), dir + "/Image_2.jpg");

    // The counter goes on from where the last call left it.
    quint64 counter = 0;
    // From 0 the search tries Image.jpg, Image_1.jpg and then the free Image_2.jpg, leaving the
    // counter at the number after the one used.
    EXPECT_EQ(uniquePathInFolder(dir, "Image", &counter, "jpg"), dir + "/Image_2.jpg");
    EXPECT_EQ(counter, 3u);
    // Image_2.jpg was not created and is still free, but the counter starts the search at 3. That
    // lets a caller reserve several names before writing any.
    EXPECT_EQ(uniquePathInFolder(dir, "Image", &counter, "jpg"), dir + "/Image_3.jpg");
    EXPECT_EQ(counter, 4u);

    counter = 5;
    // A non-zero counter is used as it stands: the result is Scan_5.pdf although Scan.pdf and the
    // lower numbers are free.
    EXPECT_EQ(uniquePathInFolder(dir, "Scan", &counter, "pdf"), dir + "/Scan_5.pdf");
    EXPECT_EQ(counter, 6u);

    counter = 0;
    // Counter 0 stands for the name without a number.
    EXPECT_EQ(uniquePathInFolder(dir, "Scan", &counter, "pdf"), dir + "/Scan.pdf");
    EXPECT_EQ(counter, 1u);

    // A folder of that name is taken too.
    ASSERT_TRUE(QDir(dir).mkdir("Page.png"));
    EXPECT_EQ(uniquePathInFolder(dir, "Page", nullptr, "png"), dir + "/Page_1.png");
}

TEST_F(FileManagerExtensionTest, TemporaryCopyWithPrefixAndSuffix)
{
    QByteArray contents(1000000, Qt::Uninitialized);
    // Fills the uninitialized buffer with a varying pattern, so lost or shifted bytes would show
    // in the comparison below.
    for (int i = 0; i < contents.size(); ++i)
        contents[i] = char(unsigned(i) * 31u + 7u);
    const QString source = makeFile("Photo 1.jpg", contents);
    const QByteArray prefix(10, 'P');
    const QByteArray suffix(20, 'S');

    QUrl url;
    quint64 size = 0;
    platform::ErrorPtr error;
    ASSERT_TRUE(createTemporaryFileAtURL(&url, &size, QUrl::fromLocalFile(source), prefix, suffix, &error));
    EXPECT_FALSE(error);
    // 10 bytes of prefix, 1,000,000 of contents and 20 of suffix: the size covers the whole copy,
    // not just the source.
    EXPECT_EQ(size, 1000030u);

    const QString copy = url.toLocalFile();
    const QFileInfo copyInfo(copy);
    EXPECT_EQ(copyInfo.fileName(), "Photo 1.jpg");
    // The copy sits in a new hidden folder of our private temporary directory, both private.
    const QString copyFolder = copyInfo.absolutePath();
    EXPECT_EQ(QFileInfo(copyFolder).absolutePath(), platform::StandardPaths::temporaryDirectory());
    EXPECT_TRUE(QFileInfo(copyFolder).fileName().startsWith('.'));
    EXPECT_EQ(mode(copyFolder), 0700u);
    EXPECT_EQ(mode(copy), 0600u);

    QFile copied(copy);
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), prefix + contents + suffix);
    // The extra bytes go into the copy alone; the source stays as it was.
    QFile original(source);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(original.readAll(), contents);

    // Handed to an auto-removing reference, the copy goes with it.
    KRAutoremovableFile::fileWithPath(copyFolder).reset();
    // Waits for the work set off by dropping the reference; checking at once could still find the
    // folder.
    platform::Dispatch::waitForGlobalQueue();
    EXPECT_FALSE(QFile::exists(copyFolder));
}

TEST_F(FileManagerExtensionTest, CopiesStartedTogetherNeverShareAFolder)
{
    const QString source = makeFile("same.txt", "abc");
    QSet<QString> copies;
    for (int i = 0; i < 5; ++i) {
        QUrl url;
        quint64 size = 0;
        ASSERT_TRUE(createTemporaryFileAtURL(&url, &size, QUrl::fromLocalFile(source)));
        EXPECT_EQ(size, 3u);
        // The copies share the file name same.txt, so their paths can differ only by folder. The
        // set would merge any repeated path.
        copies.insert(url.toLocalFile());
    }
    EXPECT_EQ(copies.size(), 5);
    for (const QString &copy : copies)
        KRAutoremovableFile::fileWithPath(QFileInfo(copy).absolutePath()).reset();
    platform::Dispatch::waitForGlobalQueue();
}

TEST_F(FileManagerExtensionTest, MissingSourceLeavesAnEmptyCopy)
{
    QUrl url("file:///untouched");
    quint64 size = 42;
    platform::ErrorPtr error;
    // Prefix and suffix can be left out, with the error following the source directly.
    EXPECT_FALSE(createTemporaryFileAtURL(&url, &size, QUrl::fromLocalFile(folder.filePath("gone.pdf")), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), platform::Error::POSIXDomain);
    EXPECT_EQ(error->code(), 260);
    EXPECT_EQ(url, QUrl("file:///untouched"));
    EXPECT_EQ(size, 42u);

    // The empty destination stays behind for the caller to clean up.
    const QDir temporary(platform::StandardPaths::temporaryDirectory());
    bool found = false;
    // The failed call gave no URL, so the leftover has to be searched for. QDir::Hidden is needed
    // because the copy folders' names start with a dot.
    for (const QString &name : temporary.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QFileInfo left(temporary.filePath(name) + "/gone.pdf");
        if (left.exists()) {
            found = true;
            EXPECT_EQ(left.size(), 0);
            // Removing the leftover also keeps a later run from finding this one and passing on
            // it.
            QDir(left.absolutePath()).removeRecursively();
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(FileManagerExtensionTest, CopyThatCannotBeNamedOrRead)
{
    platform::ErrorPtr error;
    // No file name to give the copy.
    EXPECT_FALSE(createTemporaryFileAtURL(nullptr, nullptr, QUrl::fromLocalFile("/"), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 512);

    // A name that decodes to a path is cut to its last component and stays inside the new folder.
    error.reset();
    // %2F decodes to a slash, so the name becomes "../../escape" and is cut to "escape". The
    // source does not exist, so the call still fails with the missing-file code, and the checks
    // below look for anything written outside the new folder.
    EXPECT_FALSE(createTemporaryFileAtURL(nullptr, nullptr, QUrl("file:///x/..%2F..%2Fescape"), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 260);
    EXPECT_FALSE(QFile::exists(platform::StandardPaths::temporaryDirectory() + "/../escape"));
    EXPECT_FALSE(QFile::exists(platform::StandardPaths::temporaryDirectory() + "/escape"));

    // A file name with an escape in it keeps its own name.
    const QString percent = makeFile("100% done.txt", "x");
    QUrl url;
    ASSERT_TRUE(createTemporaryFileAtURL(&url, nullptr, QUrl::fromLocalFile(percent), &error));
    // The URL holds the percent sign in encoded form; decoding it exactly once gives back the name
    // on disk.
    EXPECT_EQ(QFileInfo(url.toLocalFile()).fileName(), "100% done.txt");

    // A folder is no file to copy.
    error.reset();
    const QString directory = folder.filePath("dir");
    ASSERT_TRUE(QDir().mkdir(directory));
    EXPECT_FALSE(createTemporaryFileAtURL(nullptr, nullptr, QUrl::fromLocalFile(directory), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), platform::Error::POSIXDomain);
    // Here the code is the system's errno value, while a missing source gives 260 in the same
    // domain.
    EXPECT_EQ(error->code(), EISDIR);
}
