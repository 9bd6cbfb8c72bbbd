/*
 * Checks how supply levels are normalised, told apart as colour or black, sorted and archived.
 * Supplies come from a small helper, go into a state object and are read back as a plain list of
 * names, so an expectation on order is one list comparison. The state hands supplies back in
 * colour order, not in the order they were given, and the comparison functions are also called
 * directly. The tests share no state.
 */
#include "GBSuppliesState.h"
#include "GBSuppliesLevelSorting.h"

#include <gtest/gtest.h>

namespace {

// The range is fixed at 0 to 100 and the colour name is left null, so a test that uses this helper
// depends on the supply's name, level or type alone.
GBSupplyLevelInfoPtr supply(const QString &name, qint64 current = 50, const QString &type = QStringLiteral("ink"))
{
    return std::make_shared<GBSupplyLevelInfo>(name, QString(), type, 0, 100, current);
}

QStringList names(const GBSuppliesState &state)
{
    QStringList list;
    for (const auto &info : state.levelsInfo())
        list << info->supplyName();
    return list;
}

} // namespace

TEST(GBSuppliesStateTest, LevelsAreNormalised)
{
    // A high level that is not above the low one makes the range unusable, so 0 to 100 replaces
    // both: 100 to 100 becomes 0 to 100. A current level above the range is cut to its top, 150 to
    // 100, but a negative one such as -3 is kept.
    const struct
    {
        qint64 low, high, current;
        qint64 wantLow, wantHigh, wantCurrent;
    } cases[] = {
        { 0, 0, 50, 0, 100, 50 },
        { 0, -1, 50, 0, 100, 50 },
        { 100, 100, 50, 0, 100, 50 },
        { 0, 100, 150, 0, 100, 100 },
        { 0, 100, -3, 0, 100, -3 },
        { 10, 200, 150, 10, 200, 150 },
    };
    for (const auto &c : cases) {
        const GBSupplyLevelInfo info(
            QStringLiteral("cyan"), QString(), QStringLiteral("ink"), c.low, c.high, c.current);
        EXPECT_EQ(info.lowLevel(), c.wantLow);
        EXPECT_EQ(info.highLevel(), c.wantHigh);
        EXPECT_EQ(info.currentLevel(), c.wantCurrent);
        EXPECT_EQ(info.lifeState(), 0u);
    }
    // The type only has to contain the word: tonerCartridge counts as toner and inkRibbon as ink.
    EXPECT_TRUE(supply(QStringLiteral("x"), 1, QStringLiteral("tonerCartridge"))->isToner());
    EXPECT_TRUE(supply(QStringLiteral("x"), 1, QStringLiteral("inkRibbon"))->isInk());
    EXPECT_FALSE(supply(QStringLiteral("x"), 1, QStringLiteral("opc"))->isInk());
}

TEST(GBSuppliesStateTest, BlackAndNeutralSuppliesAreNotColour)
{
    // Case and trailing words such as Cartridge or Ink make no difference.
    for (const char *name :
        { "black", "gray", "light gray", "photo black", "light black", "matte black", "dark gray", "gloss enhancer",
            "photo", "Black", "Black Cartridge", "Black Toner Cartridge", "Matte Black Ink", "Grey ink" })
        EXPECT_FALSE(supply(QString::fromLatin1(name))->isColor()) << name;
    // One real colour in a combined name is enough, as in Cyan-Magenta-Black. A name without any
    // known colour, such as Toner Cartridge, also counts as colour.
    for (const char *name : { "cyan", "light cyan", "cyan-magenta-yellow", "red", "Cyan Cartridge",
             "Cyan-Magenta-Black", "Tri-color Cartridge", "Toner Cartridge" })
        EXPECT_TRUE(supply(QString::fromLatin1(name))->isColor()) << name;
}

TEST(GBSuppliesStateTest, SuppliesAreListedInColourOrder)
{
    const GBSuppliesState state(
        { supply(QStringLiteral("black")), supply(QStringLiteral("cyan")), supply(QStringLiteral("unknown 1")),
            supply(QStringLiteral("magenta")), supply(QStringLiteral("yellow")), supply(QStringLiteral("unknown 2")),
            supply(QStringLiteral("light cyan")), supply(QStringLiteral("Photo Black Cartridge")) });
    // Names without a known colour go last and keep the order they were given in, so unknown 1
    // stays ahead of unknown 2.
    EXPECT_EQ(names(state),
        (QStringList { QStringLiteral("Photo Black Cartridge"), QStringLiteral("magenta"), QStringLiteral("cyan"),
            QStringLiteral("yellow"), QStringLiteral("black"), QStringLiteral("light cyan"),
            QStringLiteral("unknown 1"), QStringLiteral("unknown 2") }));
    EXPECT_EQ(GBSuppliesLevelSorting::suppliesSortingOrder().size(), 45);
    // Hyphens and spaces both separate words: black, gray, light, gray.
    EXPECT_EQ(GBSuppliesLevelSorting::countOfWordsInColorName(QStringLiteral("black-gray-light gray")), 4);
    // A negative result puts the first supply earlier, so the combined cartridge comes before its
    // single colours.
    EXPECT_LT(GBSuppliesLevelSorting::compareByColors(
                  *supply(QStringLiteral("cyan-magenta-yellow")), *supply(QStringLiteral("magenta"))),
        0);
    // Two unknown names compare as equal, which leaves their order to the sort.
    EXPECT_EQ(GBSuppliesLevelSorting::compareByColors(*supply(QStringLiteral("a")), *supply(QStringLiteral("b"))), 0);
}

TEST(GBSuppliesStateTest, ArchivesKeepLevelsAndOrder)
{
    auto cyan = std::make_shared<GBSupplyLevelInfo>(
        QStringLiteral("cyan"), QStringLiteral("#00aeef"), QStringLiteral("ink"), 5, 80, 42);
    cyan->setLifeState(GBSupplyLevelInfo::LifeStateOk);
    // Black is given first on purpose: the decoded list must start with cyan, so index 0 below is
    // the supply with the unusual values.
    const GBSuppliesState state({ supply(QStringLiteral("black"), 7), cyan });
    const QByteArray data = platform::KeyedArchiver::archivedData(state);
    const auto decoded = platform::KeyedUnarchiver::unarchiveObjectOfClass<GBSuppliesState>(data);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(names(*decoded), (QStringList { QStringLiteral("cyan"), QStringLiteral("black") }));
    const auto &info = decoded->levelsInfo()[0];
    EXPECT_EQ(info->supplyColorName(), QStringLiteral("#00aeef"));
    EXPECT_EQ(info->supplyType(), QStringLiteral("ink"));
    EXPECT_EQ(info->lowLevel(), 5);
    EXPECT_EQ(info->highLevel(), 80);
    EXPECT_EQ(info->currentLevel(), 42);
    EXPECT_EQ(info->lifeState(), 1u);
    EXPECT_TRUE(info->isColor());
    EXPECT_FALSE(decoded->levelsInfo()[1]->isColor());
    // A truncated archive gives a null result, not a partly filled state.
    EXPECT_FALSE(platform::KeyedUnarchiver::unarchiveObjectOfClass<GBSuppliesState>(data.left(data.size() / 2)));
}

TEST(GBSuppliesStateTest, LightBlackDescriptionsBecomePhotoBlack)
{
    // Matching ignores case, and the replacement is written in lower case. Text without the phrase
    // keeps its capitals, and a null string stays null.
    EXPECT_EQ(GBSupplyLevelInfo::adjustDescription(QStringLiteral("LIGHT BLACK cartridge")),
        QStringLiteral("photo black cartridge"));
    EXPECT_EQ(GBSupplyLevelInfo::adjustDescription(QStringLiteral("Cyan")), QStringLiteral("Cyan"));
    EXPECT_TRUE(GBSupplyLevelInfo::adjustDescription(QString()).isNull());
}
