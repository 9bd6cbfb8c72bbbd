/*
 * Exercises the settings store through its property-list file: values set on one instance are read
 * by a fresh instance on the same path, and the file's inode tells whether a write took place. A
 * set reaches the disk without a call to synchronize(), which retries what failed and clears away
 * a damaged file. Except for the standard instance, each test works in a temporary folder of its
 * own, so no state passes between them.
 */
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <sys/stat.h>

using namespace platform;

TEST(UserDefaults, RegisteredDefaultsSitBeneathStoredValues)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath("d.plist"));
    // Registered values answer only while the key has no stored value: false at first, true once
    // set, then false again when the removal uncovers the registered one.
    defaults.registerDefaults({{"SkipWelcomeScreens", false}, {"Count", 3}});
    EXPECT_FALSE(defaults.boolForKey("SkipWelcomeScreens"));
    EXPECT_EQ(defaults.integerForKey("Count"), 3);
    defaults.setBool(true, "SkipWelcomeScreens");
    EXPECT_TRUE(defaults.boolForKey("SkipWelcomeScreens"));
    defaults.removeObjectForKey("SkipWelcomeScreens");
    EXPECT_FALSE(defaults.boolForKey("SkipWelcomeScreens"));
    EXPECT_EQ(defaults.stringForKey("Missing"), QString());
    // Count holds the number 3, and a value of another type reads as an empty dictionary.
    EXPECT_TRUE(defaults.dictionaryForKey("Count").isEmpty());
}

TEST(UserDefaults, ValuesSurviveANewInstanceAndADamagedFileReadsEmpty)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("d.plist");
    {
        UserDefaults defaults(path);
        defaults.setObject(QVariantMap{{"a", 1}}, "printers-last-used-settings");
        defaults.setObject(QByteArray("xyz"), "CurrentPrinterData");
    }
    UserDefaults again(path);
    EXPECT_EQ(again.dictionaryForKey("printers-last-used-settings").value("a").toInt(), 1);
    EXPECT_EQ(again.dataForKey("CurrentPrinterData"), QByteArray("xyz"));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Bytes that are no property list must read as no values at all, so the key stored above is
    // gone for the damaged instance.
    file.write("garbage");
    file.close();
    UserDefaults damaged(path);
    EXPECT_FALSE(damaged.objectForKey("CurrentPrinterData").isValid());
}

TEST(UserDefaults, StandardLivesInThePrivateConfigFolder)
{
    const QString path = UserDefaults::standard().filePath();
    EXPECT_TRUE(path.startsWith(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"))));
}

namespace {

// Serves as the identity of the file: a write that replaces it gives another inode. A failed stat
// yields 0, so callers rule out 0 first; otherwise two failures would compare as an unchanged
// file.
ino_t inodeOf(const QString &path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_ino;
}

} // namespace

TEST(UserDefaults, SynchronizeWritesOnlyWhatIsNotWrittenYet)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("d.plist");
    UserDefaults defaults(path);
    defaults.setObject(QVariantMap { { "KREmailClientsStateSaverMigratedKey", 1 } }, "KRMigratedCredentialsInfoKey");
    // Each write replaces the file: the same file after a synchronisation means it was not written again.
    const ino_t written = inodeOf(path);
    ASSERT_NE(written, ino_t(0));
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_EQ(inodeOf(path), written);
}

// Storing what the file holds already leaves it as it is; once something else has replaced the
// file, the same values are written again, and a change always is.
TEST(UserDefaults, StoringTheSameValuesAgainRewritesOnlyAReplacedFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("d.plist");
    UserDefaults defaults(path);
    const QVariantMap settings { { "PaperSize", "A4" }, { "Copies", 2 } };
    defaults.setObject(settings, "printers-last-used-settings");
    const ino_t written = inodeOf(path);
    ASSERT_NE(written, ino_t(0));
    defaults.setObject(settings, "printers-last-used-settings");
    // Removing a key that was never stored changes nothing either, so it must not cause a write.
    defaults.removeObjectForKey("Missing");
    EXPECT_EQ(inodeOf(path), written);

    // The same key stored with another type is another value.
    defaults.setObject(QVariantMap { { "PaperSize", "A4" }, { "Copies", 2.0 } }, "printers-last-used-settings");
    // Copies went from the integer 2 to the double 2.0; a purely numeric comparison would call
    // them equal and skip the write.
    EXPECT_NE(inodeOf(path), written);
    defaults.setObject(settings, "printers-last-used-settings");
    EXPECT_EQ(UserDefaults(path).dictionaryForKey("printers-last-used-settings"), settings);

    // Another instance on the file (another process) replaces it with values of its own.
    {
        UserDefaults other(path);
        other.setObject(QByteArray("theirs"), "CurrentPrinterData");
    }
    // The settings equal what this instance last wrote, but the file on disk is no longer its own,
    // so it writes again. The whole file comes from this instance's memory: "theirs" is lost and
    // the last writer wins.
    defaults.setObject(settings, "printers-last-used-settings");
    const UserDefaults reread(path);
    EXPECT_EQ(reread.dictionaryForKey("printers-last-used-settings"), settings);
    EXPECT_FALSE(reread.objectForKey("CurrentPrinterData").isValid());
}

TEST(UserDefaults, SynchronizeTriesAFailedWriteAgain)
{
    QTemporaryDir dir;
    // A file where the folder should be makes the write fail.
    const QString folder = dir.filePath("prefs");
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString path = folder + "/d.plist";
    UserDefaults defaults(path);
    defaults.setBool(true, "SkipWelcomeScreens");
    // The write made by setBool() could not succeed, and this attempt fails too. The value has to
    // stay pending in memory for the later call to store it.
    EXPECT_FALSE(defaults.synchronize());
    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_TRUE(UserDefaults(path).boolForKey("SkipWelcomeScreens"));
}

TEST(UserDefaults, SynchronizeReplacesADamagedFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("d.plist");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("garbage");
    file.close();
    UserDefaults defaults(path);
    EXPECT_TRUE(defaults.synchronize());
    // There are no values to store, so the damaged file is removed and no empty list takes its
    // place.
    EXPECT_FALSE(QFile::exists(path));
}
