/*
 * Runs the supplies loader against a local SNMP agent, then checks its colour mask decoding on its
 * own. The agent must be given its values and started before the request, which needs its port.
 * The loader asks for supply 1, 2, 3 and so on until the agent has no such entry, then gives one
 * answer holding the sorted supplies.
 */
#include "GBTVRSuppliesStateLoader.h"

#include "SuppliesTestPrinter.h"

using namespace suppliestest;

TEST(GBTVRSuppliesStateLoaderTest, ReadsSuppliesUntilThePrinterHasNoMore)
{
    // Without snmpd there is nothing to answer the requests, so the test is skipped, not failed.
    if (!testsupport::SnmpAgent::isAvailable())
        GTEST_SKIP() << "snmpd is not installed";
    testsupport::SnmpAgent agent;
    const QString integer = QStringLiteral("integer");
    // Mask 0x07 sets bits 0, 1 and 2: cyan, magenta and yellow in one cartridge. Mask 0x08 is bit
    // 3, black.
    addManagementLanguageSupply(agent, 1, integer, QStringLiteral("55"), QStringLiteral("0x00000007"));
    addManagementLanguageSupply(agent, 2, integer, QStringLiteral("80"), QStringLiteral("0x00000008"));
    // Light cyan is bit 7: a mask byte of 0x80.
    addManagementLanguageSupply(agent, 3, integer, QStringLiteral("30"), QStringLiteral("0x00000080"));
    // A mask that is not a string gives no supply; the others are kept.
    const QString base4 = QStringLiteral("1.3.6.1.4.1.47819.2.3.9.4.2.1.4.1.5.4.4");
    // Supply 4 is added by hand because both of its values have to be integers here.
    agent.addValue(base4 + QStringLiteral(".1.0"), integer, QStringLiteral("20"));
    agent.addValue(base4 + QStringLiteral(".26.0"), integer, QStringLiteral("8"));
    // A level that is not a number counts as 0.
    addManagementLanguageSupply(
        agent, 5, QStringLiteral("octet_str"), QStringLiteral("full"), QStringLiteral("0x00001000"));
    ASSERT_TRUE(agent.start()) << agent.log().toStdString();
    SuppliesRequest<GBTVRSuppliesStateLoader> request(agent.port());
    ASSERT_TRUE(request.answered());
    const Recorder &recorder = request.recorder;
    auto &loader = request.loader;
    // The whole walk gives one answer, not one for each supply.
    ASSERT_EQ(recorder.answers.size(), 1);
    EXPECT_FALSE(recorder.answers[0].error);
    // Supply 6 answers noSuchName, which ends the walk.
    EXPECT_EQ(loader.currentSupply(), 6u);
    EXPECT_EQ(joined(supplyNames(recorder.answers[0].value)), "cyan-magenta-yellow | photo black | black | light cyan");
    const auto state = recorder.answers[0].value.value<GBSuppliesStatePtr>();
    ASSERT_TRUE(state);
    // The list is in colour order, so its indexes are not supply numbers: index 1 is supply 5,
    // whose unreadable level became 0, and index 2 is supply 2.
    const auto &levels = state->levelsInfo();
    // The colour values are joined in the same order as the names, without a separator.
    EXPECT_EQ(levels[0]->supplyColorName(), QStringLiteral("#00aeef#ed0a90#ffde00"));
    EXPECT_EQ(levels[0]->currentLevel(), 55);
    EXPECT_EQ(levels[1]->currentLevel(), 0);
    EXPECT_EQ(levels[2]->currentLevel(), 80);
    EXPECT_EQ(levels[3]->supplyColorName(), QStringLiteral("#3dc1f3"));
    EXPECT_EQ(levels[3]->currentLevel(), 30);
    EXPECT_EQ(levels[3]->supplyType(), QStringLiteral("ink"));
}

TEST(GBTVRSuppliesStateLoaderTest, ColourMasks)
{
    // Builds the mask as four characters, highest byte first: 1 << 12 becomes 00 00 10 00. The
    // characters may be zero, so the text is built by appending and not from a C string.
    auto mask = [](quint32 bits) {
        QString text;
        for (int shift = 24; shift >= 0; shift -= 8)
            text += QChar(char16_t((bits >> shift) & 0xFF));
        return QVariant(text);
    };
    // 0x1FFFFF sets bits 0 to 20, one for each known colour; 21 values of seven characters give
    // 147.
    const auto all = GBTVRSuppliesStateLoader::levelInfoForColor(mask(0x1FFFFF), qint64(10));
    ASSERT_TRUE(all);
    EXPECT_TRUE(all->supplyName().startsWith(QStringLiteral("cyan-magenta-yellow-black-red")));
    EXPECT_TRUE(all->supplyName().endsWith(QStringLiteral("bronze-metallic red")));
    EXPECT_EQ(all->supplyColorName().size(), 21 * 7);
    EXPECT_EQ(
        GBTVRSuppliesStateLoader::levelInfoForColor(mask(1u << 3), qint64(5))->supplyName(), QStringLiteral("black"));
    // Bit 31 names no colour and is ignored beside bit 12.
    EXPECT_EQ(GBTVRSuppliesStateLoader::levelInfoForColor(mask(1u << 12 | 1u << 31), qint64(5))->supplyName(),
        QStringLiteral("photo black"));
    // No supply results when no known bit is set: 0x0FE00000 covers only bits 21 to 27. The same
    // goes for a mask of three characters, a level that is text, and a mask that is a number.
    EXPECT_FALSE(GBTVRSuppliesStateLoader::levelInfoForColor(mask(0), qint64(5)));
    EXPECT_FALSE(GBTVRSuppliesStateLoader::levelInfoForColor(mask(0x0FE00000), qint64(5)));
    EXPECT_FALSE(GBTVRSuppliesStateLoader::levelInfoForColor(QString("abc"), qint64(5)));
    EXPECT_FALSE(GBTVRSuppliesStateLoader::levelInfoForColor(mask(1), QString("5")));
    EXPECT_FALSE(GBTVRSuppliesStateLoader::levelInfoForColor(qint64(1), qint64(5)));
}
