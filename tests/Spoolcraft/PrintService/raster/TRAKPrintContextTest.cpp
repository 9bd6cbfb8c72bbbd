/*
 * Exercises a print context on the PCLm family: how it is created, which papers it knows, and how
 * print settings become a selected mode. Most tests build their context through pclmContext() and
 * then read its state back through the names it reports. Several queries try out papers or modes
 * on the live context, so the tests first put a known paper or mode in force and check that it is
 * still there afterwards.
 */
#include "TRAKPrintContext.h"

#include "GBModelInfo.h"
#include "GBPrintInfo.h"
#include "TRAKPrintSettingsConstrains.h"

#include "PrintContext.h"

#include <gtest/gtest.h>

namespace {

// The model name is made up, so creation has to go by the family name; deviceID only adds what the
// printer reports about itself.
std::unique_ptr<TRAKPrintContext> pclmContext(const QString &deviceID = {})
{
    const GBModelInfoImpl info({ { "MakeAndModelName", "Orvio Unknown" }, { "TRAKFamilyName", "PCLm" } });
    return TRAKPrintContext::printContextForModelInfo(&info, deviceID);
}

TEST(TRAKPrintContextTest, CreationFallsBackFromModelToFamilyToDeviceID)
{
    auto byFamily = pclmContext();
    ASSERT_TRUE(byFamily);
    EXPECT_EQ(byFamily->trakPrinterType(), "PCLm");
    EXPECT_EQ(byFamily->modelName(), "Orvio Unknown");

    // With no model info, the family has to be found from the device ID alone. The test asks only
    // that some family is chosen, not which one.
    auto byDeviceID = TRAKPrintContext::printContextForModelInfo(nullptr, "MFG:NQ;MDL:Orvio Jet 5;CMD:PCLM;");
    ASSERT_TRUE(byDeviceID);
    EXPECT_FALSE(byDeviceID->trakPrinterType().isEmpty());

    EXPECT_FALSE(TRAKPrintContext::printContextForModelInfo(nullptr, {}));
    // A model name that leads nowhere, with neither a family nor a device ID to fall back on,
    // gives no context.
    const GBModelInfoImpl unknown({ { "MakeAndModelName", "Orvio Unknown" } });
    EXPECT_FALSE(TRAKPrintContext::printContextForModelInfo(&unknown, {}));
    EXPECT_FALSE(TRAKPrintContext::printContextForPDLMimeTypes({}));

    EXPECT_TRUE(TRAKPrintContext::supportedFamilies().contains("PCLm"));
    EXPECT_TRUE(TRAKPrintContext::supportedModelsByFamilies().contains("PCLm"));

    // create() gives a context with no family selected, unlike the null results above.
    auto bare = TRAKPrintContext::create();
    ASSERT_TRUE(bare);
    EXPECT_TRUE(bare->trakPrinterType().isEmpty());
}

TEST(TRAKPrintContextTest, CapabilitiesFromDeviceID)
{
    // The fifth digit of the S field decides: 0 gives nothing, while 8 and 9 both report the
    // duplexer, so comparing the digit with 8 alone would not do.
    const struct
    {
        QString deviceID;
        QVariantMap expected;
    } cases[] = {
        { "", {} },
        { "MFG:NQ;MDL:X;S:0380000000;", {} },
        { "MFG:NQ;MDL:X;S:0380800000;", { { "DuplexerInstalled", true } } },
        { "MFG:NQ;MDL:X;S:0380900000;", { { "DuplexerInstalled", true } } },
        // Too short to hold the flag.
        { "MFG:NQ;MDL:X;S:038", {} },
        { "MFG:NQ;MDL:X;S:038000x000;", {} },
    };
    // value_or makes no result and an empty map count as the same, so the cases do not tell them
    // apart.
    for (const auto &c : cases)
        EXPECT_EQ(TRAKPrintContext::capabilitiesFromDeviceID(c.deviceID).value_or(QVariantMap()), c.expected)
            << c.deviceID.toStdString();

    auto context = pclmContext("MFG:NQ;MDL:X;S:0380800000;");
    ASSERT_TRUE(context);
    EXPECT_TRUE(context->isDuplexerInstalled());
}

TEST(TRAKPrintContextTest, PaperNamesAndBorderlessTwins)
{
    auto context = pclmContext();
    ASSERT_TRUE(context);
    bool fullBleed = false;
    // The suffix is reported through the flag and the number is that of the paper. The flag
    // argument may be left out, as in the photo-l-35x5 call below.
    EXPECT_EQ(TRAKPrintContext::paperSizeValueForName("iso-a4-borderless", &fullBleed), 1);
    EXPECT_TRUE(fullBleed);
    EXPECT_EQ(TRAKPrintContext::paperSizeValueForName("photo-l-35x5"), 29);
    EXPECT_FALSE(context->setPaperSizeNamed("iso-a99"));
    // Without its suffix this name is empty, so there is no paper to select.
    EXPECT_FALSE(context->setPaperSizeNamed("-borderless"));

    ASSERT_TRUE(context->setPaperSizeNamed("iso-a4"));
    EXPECT_EQ(context->paperSizeName(), "iso-a4");
    // Sizes are in inches here: A4 is 210 mm wide, and 210 / 25.4 is about 8.27.
    // buildAvailablePapers gives points instead.
    EXPECT_NEAR(context->paperSize().width(), 8.27, 0.01);
    EXPECT_GT(context->imageablePageArea().width(), 0);

    const QStringList available = context->availablePaperSizes();
    EXPECT_TRUE(available.contains("na-letter"));
    // Queries put the paper back.
    EXPECT_EQ(context->paperSizeName(), "iso-a4");
    if (context->isFullBleedAvailable()) {
        EXPECT_FALSE(context->isFullBleedEnabled());
        ASSERT_TRUE(context->setPaperSizeNamed("iso-a4-borderless"));
        // The kit sees the same paper number, 1, that the name lookup gave; being borderless is
        // told apart only by isFullBleedEnabled.
        EXPECT_EQ(context->trakPrintContext()->SelectedPaper(), 1);
        EXPECT_TRUE(context->isFullBleedEnabled());
    }
}

TEST(TRAKPrintContextTest, SettingsWithoutAQualityLeaveTheModeButApplyTrayAndDuplex)
{
    auto context = pclmContext();
    ASSERT_TRUE(context);
    GBPrintInfo info;
    info.setValue("normal", "quality");
    info.setValue("plain-paper", "media");
    info.setValue("grayscale", "colorMode");
    ASSERT_TRUE(context->applyPrintSettingsFromPrintInfo(info));
    EXPECT_EQ(context->colorModeName(), "grayscale");

    GBPrintInfo missing;
    // A null value stands for the missing quality. No colour mode is set either, so a mode chosen
    // from defaults would show as a change from grayscale.
    missing.setValue({}, "quality");
    missing.setValue("plain-paper", "media");
    missing.setValue("main-tray", GBPrintInfo::SelectedTrayKey);
    missing.setValue("long-edge-binding", GBPrintInfo::DuplexModeKey);
    // False here does not mean that nothing was applied: the tray is checked below and has
    // changed.
    EXPECT_FALSE(context->applyPrintSettingsFromPrintInfo(missing));
    // Without a colour mode the colour default would be selected: the mode was left alone.
    EXPECT_EQ(context->colorModeName(), "grayscale");
    EXPECT_EQ(context->mediaSourceName(), "main-tray");
    const QVariantMap settings = context->currentSettings();
    EXPECT_EQ(settings.value("colorMode"), "grayscale");
    EXPECT_EQ(settings.value("paperSource"), "main-tray");
}

TEST(TRAKPrintContextTest, ConstraintsHoldOnlyModesTheFamilyReallySelects)
{
    auto context = pclmContext();
    ASSERT_TRUE(context);
    // The paper in force differs from the A4 in the print info, so that a query that failed to
    // restore it would be noticed.
    ASSERT_TRUE(context->setPaperSizeNamed("na-letter"));
    GBPrintInfo info;
    info.setPaper(GBPaper("iso-a4", QSizeF(595, 842), QRectF(0, 0, 595, 842)), false);
    info.setValue("normal", "quality");
    info.setValue("plain-paper", "media");
    info.setValue("grayscale", "colorMode");
    // This is a reference into info, so the inserts below change the values the constraints are
    // built from. Quality, media and colour alone give 3 x 2 x 2 = 12 combinations to try.
    auto &values = info.availablePrintSettingsValues();
    values.insert("quality", { "normal", "best", "no-such-quality" });
    values.insert("media", { "plain-paper", "photo-paper" });
    values.insert("colorMode", { "grayscale", "color" });
    values.insert(GBPrintInfo::SelectedTrayKey, { "main-tray", "photo-tray" });
    ASSERT_TRUE(context->applyPrintSettingsFromPrintInfo(info));

    auto constrains = context->printSettingsConstrainsForPrintInfo(&info);
    ASSERT_TRUE(constrains);
    // Without this check an empty list would let the loop below pass with nothing tested.
    EXPECT_FALSE(constrains->printModes().isEmpty());
    for (const QVariantMap &mode : constrains->printModes()) {
        EXPECT_NE(mode.value("quality"), "no-such-quality");
        // No duplexer installed: no two-sided mode.
        EXPECT_EQ(mode.value("duplex-mode"), false);
    }
    // The same key holds a bool inside a mode but the setting's own words here: false becomes
    // "off".
    EXPECT_EQ(constrains->availableValuesForSetting("duplex-mode"), QVariantList({ "off" }));
    // The paper and mode in force before are back.
    EXPECT_EQ(context->paperSizeName(), "na-letter");
    EXPECT_EQ(context->colorModeName(), "grayscale");

    GBPrintInfo unknownPaper;
    unknownPaper.setPaper(GBPaper("iso-a99", QSizeF(1, 1), QRectF(0, 0, 1, 1)), false);
    // A paper that cannot be selected gives null rather than an empty set of constraints, so
    // callers must test the result.
    EXPECT_FALSE(context->printSettingsConstrainsForPrintInfo(&unknownPaper));
    EXPECT_FALSE(context->printSettingsConstrainsForPrintInfo(nullptr));
}

TEST(TRAKPrintContextTest, AvailablePapersComeInPointsWithTheirBorderlessTwins)
{
    auto context = pclmContext();
    ASSERT_TRUE(context);
    ASSERT_TRUE(context->setPaperSizeNamed("na-letter"));
    const QList<GBPaper> papers = context->buildAvailablePapers();
    const auto letter
        = std::find_if(papers.cbegin(), papers.cend(), [](const GBPaper &p) { return p.name() == "na-letter"; });
    ASSERT_NE(letter, papers.cend());
    // Points are 72 to the inch: 8.5 x 72 = 612 and 11 x 72 = 792.
    EXPECT_NEAR(letter->size().width(), 612, 0.5);
    EXPECT_NEAR(letter->size().height(), 792, 0.5);
    EXPECT_EQ(context->paperSizeName(), "na-letter");
    QStringList names;
    for (const GBPaper &paper : papers)
        names.append(paper.name());
    // Checked one way only: each available name must have a paper, borderless twins included, but
    // the list may hold further papers.
    for (const QString &name : context->availablePaperSizes())
        EXPECT_TRUE(names.contains(name)) << name.toStdString();
}

} // namespace
