#include "GBPrintInfo.h"
#include "PrintSettingsFakes.h"

#include <gtest/gtest.h>

namespace {

struct BoundInfo
{
    std::shared_ptr<FakePrinter> printer = std::make_shared<FakePrinter>();
    std::shared_ptr<FakeConstrains> constrains = std::make_shared<FakeConstrains>();
    GBPrintInfo info;

    BoundInfo()
    {
        printer->printerPapers = { genericPaper("na-letter"), genericPaper("iso-a4") };
        printer->constrains = constrains;
        info.setPaper(genericPaper("na-letter"), false);
    }
};

QStringList strings(const std::optional<QVariantList> &list)
{
    return list ? QVariant(*list).toStringList() : QStringList { "<none>" };
}

} // namespace

TEST(GBPrintInfoValidation, BindingNamesThePrinterAndAsksForItsConstraints)
{
    BoundInfo bound;
    bound.info.setPrinter(bound.printer);
    EXPECT_EQ(bound.info.targetPrinterName(), "Office");
    EXPECT_EQ(bound.info.printSettingsConstrains(), bound.constrains);
    const int requests = bound.printer->constrainsRequests;
    bound.info.setPrinter(bound.printer);
    EXPECT_EQ(bound.printer->constrainsRequests, requests);
    bound.info.setPrinter(nullptr);
    EXPECT_FALSE(bound.info.attributes().contains("target-printer-name"));
    EXPECT_FALSE(bound.info.printSettingsConstrains());
}

TEST(GBPrintInfoValidation, ApplicableValuesComeFromThePaperAndThePrinter)
{
    GBPrintInfo info;
    EXPECT_EQ(strings(info.applicableValuesForPrintSetting("paperSource")),
        QStringList({ "auto-tray-selection", "main-tray" }));
    EXPECT_FALSE(info.applicableValuesForPrintSetting("media"));

    // A paper without paper types still gives the other lists.
    info.setPaper(
        GBPaper("odd", { 100, 100 }, { 0, 0, 100, 100 }, { { "supportedPaperSources", QStringList { "photo-tray" } } }),
        false);
    EXPECT_FALSE(info.applicableValuesForPrintSetting("media"));
    EXPECT_EQ(strings(info.applicableValuesForPrintSetting("selectedTray")), QStringList { "photo-tray" });
    EXPECT_EQ(info.applicableValuesForPrintSetting("orientation")->size(), 3);
    EXPECT_EQ(info.applicableValuesForPrintSetting("pageOrder")->size(), 3);

    BoundInfo bound;
    bound.printer->trays = { "main-tray", "photo-tray" };
    bound.info.setPrinter(bound.printer);
    EXPECT_EQ(
        strings(bound.info.applicableValuesForPrintSetting("paperSource")), QStringList({ "main-tray", "photo-tray" }));
    EXPECT_EQ(
        strings(bound.info.applicableValuesForPrintSetting("media")), QStringList({ "photo-paper", "plain-paper" }));
}

TEST(GBPrintInfoValidation, ConstrainedSettingTakesTheBestAllowedValue)
{
    struct Case
    {
        const char *what;
        QVariantList allowed;
        QVariant printerDefault;
        QStringList expectedList;
        const char *expectedQuality;
    } cases[] = {
        { "default allowed", { "draft", "best" }, "best", { "draft", "best" }, "best" },
        { "default not allowed", { "draft", "best" }, "normal", { "draft", "best" }, "draft" },
        { "no default", { "best", "draft" }, QVariant(), { "draft", "best" }, "draft" },
        { "one value is forced", { "best" }, "draft", { "best" }, "best" },
        { "nothing applicable", { "hires-photo" }, "draft", {}, "normal" },
        { "current allowed", { "normal", "best" }, "best", { "normal", "best" }, "normal" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        BoundInfo bound;
        bound.info.setQuality("normal");
        bound.constrains->allowed.insert("quality", c.allowed);
        if (c.printerDefault.isValid())
            bound.printer->defaults.insert("quality", c.printerDefault);
        bound.info.setPrinter(bound.printer);
        EXPECT_EQ(strings(bound.info.availableValuesForPrintSetting("quality")), c.expectedList);
        EXPECT_EQ(bound.info.quality(), c.expectedQuality);
    }
}

TEST(GBPrintInfoValidation, ValidationRunsOnlyForTheSettingsAfterTheChangedOne)
{
    BoundInfo bound;
    bound.info.setPrinter(bound.printer);
    bound.constrains->allowed.insert("quality", { "best" });
    bound.constrains->allowed.insert("duplex-mode", { "off" });
    bound.info.setQuality("draft");
    bound.info.setDuplexMode("on");
    bound.info.setColorMode("grayscale");

    bound.info.validateValueForKey("orientation");
    bound.info.validateValueForKey("paperSource");
    EXPECT_EQ(bound.info.duplexMode(), "on");

    bound.constrains->valueSets.clear();
    bound.info.validateValueForKey("colorMode");
    EXPECT_EQ(bound.info.duplexMode(), "off");
    EXPECT_EQ(bound.info.quality(), "draft");
    // Each later setting sees the values of the settings ahead of it.
    ASSERT_EQ(bound.constrains->valueSets.size(), 3);
    EXPECT_EQ(bound.constrains->valueSets[0].value("colorMode"), QVariant("grayscale"));
    EXPECT_FALSE(bound.constrains->valueSets[0].contains("duplex-mode"));
    EXPECT_EQ(bound.constrains->valueSets[1].value("duplex-mode"), QVariant("off"));

    bound.info.validateValueForKey("media");
    EXPECT_EQ(bound.info.quality(), "best");
}

TEST(GBPrintInfoValidation, PaperValidationPicksTheNearestAvailablePaper)
{
    const GBPaper letter = genericPaper("na-letter");
    const GBPaper a4 = genericPaper("iso-a4");
    const GBPaper legal = genericPaper("na-legal");
    const GBPaper photoL = genericPaper("photo-l-35x5");
    const GBPaper printerLetter("na-letter", { 612, 792 }, { 12, 12, 588, 768 }, letter.attributes());
    struct Case
    {
        const char *what;
        GBPaper current;
        QList<GBPaper> available;
        std::optional<GBPaper> expected;
    } cases[] = {
        { "nearest size", letter, { legal, a4 }, a4 },
        { "too far", photoL, { letter, a4 }, std::nullopt },
        { "same name wins", letter, { a4, printerLetter }, printerLetter },
        { "already available", letter, { a4, letter }, letter },
        // Margin differences 27 (index card) and 9 (borderless): the borderless sheet is nearer.
        { "equal sizes: smaller margin difference", genericPaper("photo-4x6-10x15"),
            { genericPaper("na-4x6-index"), genericPaper("photo-4x6-10x15-borderless") },
            genericPaper("photo-4x6-10x15-borderless") },
        { "equal differences: the earlier paper", letter,
            { GBPaper("first", a4.size(), a4.pageRect()), GBPaper("second", a4.size(), a4.pageRect()) },
            GBPaper("first", a4.size(), a4.pageRect()) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto printer = std::make_shared<FakePrinter>();
        printer->printerPapers = c.available;
        GBPrintInfo info;
        info.setPaper(c.current, false);
        info.setPrinter(printer);
        EXPECT_EQ(info.paper(), c.expected);
    }
}

TEST(GBPrintInfoValidation, SameNamedPaperReplacesThePaperButKeepsTheOption)
{
    ScopedLocale locale("en_US");
    auto info = GBPrintInfo::defaultEverydayProfilePrintInfo();
    const auto option = info->paperOption();
    auto printer = std::make_shared<FakePrinter>();
    const GBPaper printerLetter("na-letter", { 612, 792 }, { 12, 12, 588, 768 });
    printer->printerPapers = { printerLetter, genericPaper("iso-a4") };
    info->setPrinter(printer);
    EXPECT_EQ(info->paper(), printerLetter);
    EXPECT_EQ(info->paperOption(), option);
    EXPECT_EQ(info->targetPrinterName(), "Office");
}

TEST(GBPrintInfoValidation, PaperOptionChanges)
{
    ScopedLocale locale("en_US");
    auto printer = std::make_shared<FakePrinter>();
    printer->printerPapers = { genericPaper("na-letter"), genericPaper("iso-a4") };

    auto everyday = GBPrintInfo::defaultEverydayProfilePrintInfo();
    everyday->setPrinter(printer);
    everyday->setMediaType("photo-paper");
    // Not among the preset's options: nothing changes, not even the media.
    everyday->setPaperOption(GBPaperOption::borderlessPaperOptionForPaperName("na-letter"));
    EXPECT_EQ(everyday->mediaType(), "photo-paper");
    EXPECT_EQ(everyday->paperOption()->name(), "na-letter");
    // An option of the preset whose paper the printer lacks: only the media changes.
    everyday->setPaperOption(GBPaperOption::singlePaperOptionForPaperName("na-legal"));
    EXPECT_EQ(everyday->paperOption()->name(), "na-letter");
    EXPECT_EQ(everyday->mediaType(), "plain-paper");
    // An available one moves the paper.
    everyday->setPaperOption(GBPaperOption::singlePaperOptionForPaperName("iso-a4"));
    EXPECT_EQ(everyday->paperOption()->name(), "iso-a4");
    EXPECT_EQ(everyday->paper()->name(), "iso-a4");
    EXPECT_EQ(everyday->availablePaperOptions().size(), 2);
}

TEST(GBPrintInfoValidation, BorderlessOptionMovesToTheBorderlessPaperOnceOffered)
{
    ScopedLocale locale("en_US");
    auto photo = GBPrintInfo::defaultPhotoProfilePrintInfo();
    photo->setPaper(genericPaper("photo-4x6-10x15"), false);
    auto printer = std::make_shared<FakePrinter>();
    printer->printerPapers = { genericPaper("photo-4x6-10x15"), genericPaper("photo-4x6-10x15-borderless") };
    printer->trays = { "main-tray", "photo-tray" };
    photo->setPrinter(printer);
    EXPECT_EQ(photo->paper()->name(), "photo-4x6-10x15-borderless");
    EXPECT_EQ(photo->paperOption()->name(), "photo-4x6-10x15");

    // Compositions the option does not allow are refused.
    photo->setContentComposition(GBContentComposition::compositionWithName("4x6-composition"));
    EXPECT_EQ(photo->contentComposition()->name(), "full-page-composition");
    photo->setContentComposition(GBContentComposition::compositionWithName("two-2.5x3.25-composition"));
    EXPECT_EQ(photo->contentComposition()->name(), "two-2.5x3.25-composition");
}
