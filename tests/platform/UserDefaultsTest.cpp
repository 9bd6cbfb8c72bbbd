#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

using namespace platform;

TEST(UserDefaults, RegisteredDefaultsSitBeneathStoredValues)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath("d.plist"));
    defaults.registerDefaults({{"SkipWelcomeScreens", false}, {"Count", 3}});
    EXPECT_FALSE(defaults.boolForKey("SkipWelcomeScreens"));
    EXPECT_EQ(defaults.integerForKey("Count"), 3);
    defaults.setBool(true, "SkipWelcomeScreens");
    EXPECT_TRUE(defaults.boolForKey("SkipWelcomeScreens"));
    defaults.removeObjectForKey("SkipWelcomeScreens");
    EXPECT_FALSE(defaults.boolForKey("SkipWelcomeScreens"));
    EXPECT_EQ(defaults.stringForKey("Missing"), QString());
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
