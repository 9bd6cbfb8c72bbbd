/*
 * Checks the row elements of the print settings without building a screen: which class the
 * registry makes for a name, how a changed value is stepped, limited and stored, and what text a
 * row shows. Elements and tests share one GBPrintInfo, so a test can change it and ask the row
 * again, or change the row and read the print info.
 */
#include "PrintConfigFakes.h"

#include "Sources/printconfig/KRPrintSettingCopiesSectionElement.h"
#include "Sources/printconfig/KRPrintSettingDuplexSectionElement.h"
#include "Sources/printconfig/KRPrintSettingNumberOfImagesSectionElement.h"
#include "Sources/printconfig/KRPrintSettingPageRangeSectionElement.h"

#include <gtest/gtest.h>

namespace {

// Records the settings a row reports.
class RowChangeRecorder : public MPSettingsChangeNotifierDelegate
{
public:
    void settingsChangeNotifierDidChangeSetting(
        MPSettingsChangeNotifier *, const QString &setting, const QVariant &from, const QVariant &to) override
    {
        // This form of arg() fills all three places in one pass, so a percent sign inside a value
        // is not substituted again.
        changes << QStringLiteral("%1 %2->%3").arg(setting, from.toString(), to.toString());
    }
    QStringList changes;
};

TEST(KRPrintSettingRowElementsTest, RegisteredClassesBySettingName)
{
    auto info = std::make_shared<GBPrintInfo>();
    const auto row = [&](const char *name) {
        return KRPrintSettingSectionElement::printSettingSectionElementForSetting(QString::fromLatin1(name), info);
    };
    EXPECT_NE(std::dynamic_pointer_cast<KRPrintSettingDuplexSectionElement>(row("duplex-mode")), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<KRPrintSettingCopiesSectionElement>(row("numberOfCopies")), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<KRPrintSettingNumberOfImagesSectionElement>(row("numberOfImages")), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<KRPrintSettingPageRangeSectionElement>(row("selectedPageRange")), nullptr);
    const auto colour = row("colorMode");
    // Compares the exact type, since the casts used above would also accept a class derived from
    // the default row.
    EXPECT_EQ(typeid(*colour), typeid(KRPrintSettingDefaultSectionElement));
}

TEST(KRPrintSettingRowElementsTest, ImagesPerSheetStepsSkipThree)
{
    QList<quint64> up { 1 };
    // Each step starts from the previous result: 1 goes to 2, then on by two. The loop ends only
    // if the steps keep rising to 20.
    while (up.last() < 20)
        up << KRPrintSettingNumberOfImagesSectionElement::steppedValue(up.last(), true);
    EXPECT_EQ(up, (QList<quint64> { 1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20 }));
    // The ends hold: 20 stays 20 going up and 1 stays 1 going down. From 2 the step down is one
    // and not two, so it does not land on 0.
    EXPECT_EQ(KRPrintSettingNumberOfImagesSectionElement::steppedValue(20, true), 20u);
    EXPECT_EQ(KRPrintSettingNumberOfImagesSectionElement::steppedValue(4, false), 2u);
    EXPECT_EQ(KRPrintSettingNumberOfImagesSectionElement::steppedValue(2, false), 1u);
    EXPECT_EQ(KRPrintSettingNumberOfImagesSectionElement::steppedValue(1, false), 1u);
}

TEST(KRPrintSettingRowElementsTest, CopiesWriteClampAndReport)
{
    auto info = GBPrintInfo::defaultEverydayProfilePrintInfo();
    KRPrintSettingCopiesSectionElement copies(QStringLiteral("numberOfCopies"), info);
    RowChangeRecorder recorder;
    copies.setDelegate(&recorder);
    EXPECT_EQ(copies.titleText(), "1 Copy");
    // The new value comes first, the old one second.
    copies.didChangeValue(2, 1);
    EXPECT_EQ(info->numberOfCopies(), 2u);
    EXPECT_EQ(copies.titleText(), "2 Copies");
    // 11 is cut to 10 before it is stored and reported, so the delegate sees 2->10.
    copies.didChangeValue(11, 2);
    EXPECT_EQ(info->numberOfCopies(), 10u);
    EXPECT_EQ(recorder.changes, (QStringList { "numberOfCopies 1->2", "numberOfCopies 2->10" }));
}

TEST(KRPrintSettingRowElementsTest, PageRangeRowNeedsAPrinterOnTheLocalNetwork)
{
    auto info = GBPrintInfo::defaultEverydayProfilePrintInfo();
    // This printer lists the setting as changeable, which is enough for a default row. The false
    // below therefore comes from a further condition of the page-range row.
    info->setPrinter(std::make_shared<printconfigtest::FakeSettingsPrinter>(QStringList { "selectedPageRange" }));
    KRPrintSettingPageRangeSectionElement pageRange(QStringLiteral("selectedPageRange"), info);
    EXPECT_FALSE(pageRange.isAvailable());
}

TEST(KRPrintSettingRowElementsTest, PageRangeRowText)
{
    auto info = GBPrintInfo::defaultEverydayProfilePrintInfo();
    info->setDocumentPageCount(10);
    KRPrintSettingPageRangeSectionElement pageRange(QStringLiteral("selectedPageRange"), info);
    EXPECT_TRUE(pageRange.offersChoice());
    EXPECT_EQ(pageRange.valueText(), "All Pages");
    // Start 0 and length 3 read as pages 0 + 1 = 1 to 0 + 3 = 3. With length 1, as in { 4, 1 }
    // below, a single number is shown: 4 + 1 = 5.
    info->selectPagesInRange({ 0, 3 });
    EXPECT_EQ(pageRange.valueText(), "1 - 3");
    info->selectPagesInRange({ 4, 1 });
    EXPECT_EQ(pageRange.valueText(), "5");
    info->setDocumentPageCount(0);
    EXPECT_FALSE(pageRange.offersChoice());
}

} // namespace
