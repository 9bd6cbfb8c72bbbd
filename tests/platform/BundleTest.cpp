/*
 * Checks lookups in the resources compiled into the program: info values, property lists, file
 * paths and localized texts. Hits give a path under the resource root or a text, and misses give
 * an empty string. The last test reads the text tables themselves and records which one owns each
 * key.
 */
#include "platform/Bundle.h"
#include "platform/PropertyList.h"

#include <QDirIterator>
#include <QHash>

#include <gtest/gtest.h>

using namespace platform;

TEST(Bundle, ReadsCompiledInResources)
{
    EXPECT_EQ(Bundle::main().objectForInfoDictionaryKey("CFBundleName").toString(), "Orvio");
    EXPECT_TRUE(Bundle::main().propertyListForResource("Defaults").has_value());
    EXPECT_TRUE(Bundle::main().pathForResource("Defaults", "plist").startsWith(":/Resources/"));
    EXPECT_TRUE(Bundle::main().pathForResource("NoSuchThing", "plist").isEmpty());
    // A name that climbs out with ".." finds nothing.
    EXPECT_TRUE(Bundle::main().pathForResource("../Info", "plist").isEmpty());
    // Found by name in a subfolder, and by its path below the root.
    EXPECT_EQ(Bundle::main().pathForResource("Add@2x", "png"), ":/Resources/Images/Add@2x.png");
    EXPECT_EQ(Bundle::main().pathForResource("Images/Add@2x.png"), ":/Resources/Images/Add@2x.png");
    // The lookup does not try the "@2x" variant by itself: only the full name "Add@2x" finds that
    // image.
    EXPECT_TRUE(Bundle::main().pathForResource("Add", "png").isEmpty());
}

TEST(Bundle, UnknownStringKeysAreEmpty)
{
    EXPECT_FALSE(localizedString("cCommunicationWithPrinterLostTryAgain").isEmpty());
    EXPECT_EQ(localizedString("cNoSuchKeyAnywhere"), QString());
}

// Tables are read in directory order, so a key in two tables would show either text.
TEST(Bundle, EachTextKeyLivesInOneTable)
{
    QStringList tables { QStringLiteral(":/Resources/Localizable.plist") };
    QDirIterator it(QStringLiteral(":/Resources/Strings"), { QStringLiteral("*.plist") }, QDir::Files);
    while (it.hasNext())
        tables << it.next();
    // Guards against passing on nothing: if the Strings folder yielded no tables, only Localizable
    // would be left and no clash could appear.
    ASSERT_GT(tables.size(), 1);
    QHash<QString, QString> owner;
    for (const QString &table : tables) {
        const auto list = PropertyList::readFile(table);
        ASSERT_TRUE(list.has_value()) << table.toStdString();
        const QVariantMap texts = list->toMap();
        for (auto key = texts.keyBegin(); key != texts.keyEnd(); ++key) {
            // EXPECT rather than ASSERT, so one run reports every clashing key.
            EXPECT_FALSE(owner.contains(*key)) << key->toStdString() << " is in " << owner.value(*key).toStdString()
                                               << " and " << table.toStdString();
            owner.insert(*key, table);
        }
    }
}
