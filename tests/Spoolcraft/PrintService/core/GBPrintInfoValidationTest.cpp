/*
 * Checks how a print info reacts when it is given a printer: settings and paper are compared with
 * what the printer and its constraints offer, and are kept, replaced or cleared. Most tests fill a
 * fake printer first and bind it last with setPrinter, because binding is what runs the
 * validation. BoundInfo uses a bare FakePrinter, while RealPrinter builds a GBPrinter around a
 * fake service, so the same rules are also tested through the service. Both share their
 * constraints object with the test, which can therefore add limits after construction.
 */
#include "GBPrintInfo.h"
#include "PrintServiceFakes.h"
#include "PrintSettingsFakes.h"

#include <gtest/gtest.h>

namespace {

// Despite the name, the constructor does not bind: each test calls setPrinter itself, after
// setting trays, defaults or limits. The info already holds a letter paper that the printer also
// lists, so binding has a paper to keep.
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
    // The count is taken after the first binding. Setting the same printer again must leave it
    // unchanged, so the second call is expected to stop before it asks for constraints.
    const int requests = bound.printer->constrainsRequests;
    bound.info.setPrinter(bound.printer);
    EXPECT_EQ(bound.printer->constrainsRequests, requests);
    // Unbinding has to take away both the name attribute and the constraints, or the info would go
    // on describing a printer it no longer has.
    bound.info.setPrinter(nullptr);
    EXPECT_FALSE(bound.info.attributes().contains("target-printer-name"));
    EXPECT_FALSE(bound.info.printSettingsConstrains());
}

TEST(GBPrintInfoValidation, ApplicableValuesComeFromThePaperAndThePrinter)
{
    GBPrintInfo info;
    // With neither paper nor printer, the paper source still has two fallback values, while media
    // has no list at all, because its values come from the paper.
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
    // Once bound, the printer's trays replace the fallback pair, so "auto-tray-selection" is no
    // longer in the list. The media types come from the letter paper set by BoundInfo.
    bound.printer->trays = { "main-tray", "photo-tray" };
    bound.info.setPrinter(bound.printer);
    EXPECT_EQ(
        strings(bound.info.applicableValuesForPrintSetting("paperSource")), QStringList({ "main-tray", "photo-tray" }));
    EXPECT_EQ(
        strings(bound.info.applicableValuesForPrintSetting("media")), QStringList({ "photo-paper", "plain-paper" }));
}

// The order of preference is the current value if allowed, then the printer's default if allowed,
// then the first entry of the available list. With "normal" set, "draft" and "best" allowed and
// "normal" as default, neither of the first two fits, so "draft" is taken. If no allowed value is
// applicable, the list is empty and "normal" stays.
TEST(GBPrintInfoValidation, ConstrainedSettingTakesTheBestAllowedValue)
{
    struct Case
    {
        const char *what;
        QVariantList allowed;
        QVariant printerDefault;
        // The list follows the order of the applicable values, not that of the constraints:
        // allowing "best" then "draft" still gives "draft", "best". This order matters because its
        // first entry is the last resort.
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
        // The limits and the default must be in place before setPrinter, since the value is
        // corrected during that call.
        bound.constrains->allowed.insert("quality", c.allowed);
        // An invalid variant stands for a printer without a default, so no entry is made for it.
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
    // These limits are added after binding, so setPrinter has not applied them. The setters below
    // do not apply them either: duplex stays "on" although only "off" is allowed, until a
    // validation reaches it.
    bound.constrains->allowed.insert("quality", { "best" });
    bound.constrains->allowed.insert("duplex-mode", { "off" });
    bound.info.setQuality("draft");
    bound.info.setDuplexMode("on");
    bound.info.setColorMode("grayscale");

    // Duplex mode does not come after orientation or paper source in the validation order, so
    // neither call may touch it.
    bound.info.validateValueForKey("orientation");
    bound.info.validateValueForKey("paperSource");
    EXPECT_EQ(bound.info.duplexMode(), "on");

    // Drops the value sets recorded so far, so that the count below belongs to the colorMode
    // validation alone.
    bound.constrains->valueSets.clear();
    bound.info.validateValueForKey("colorMode");
    EXPECT_EQ(bound.info.duplexMode(), "off");
    // Quality is ahead of colorMode in the order, so its disallowed "draft" is left alone here.
    EXPECT_EQ(bound.info.quality(), "draft");
    // Each later setting sees the values of the settings ahead of it.
    ASSERT_EQ(bound.constrains->valueSets.size(), 3);
    EXPECT_EQ(bound.constrains->valueSets[0].value("colorMode"), QVariant("grayscale"));
    // A setting that is still to be checked is missing from the values given to the constraints.
    // It appears only in the next set, already corrected to "off".
    EXPECT_FALSE(bound.constrains->valueSets[0].contains("duplex-mode"));
    EXPECT_EQ(bound.constrains->valueSets[1].value("duplex-mode"), QVariant("off"));

    // Media is ahead of quality, so validating from media reaches quality and forces the only
    // allowed value.
    bound.info.validateValueForKey("media");
    EXPECT_EQ(bound.info.quality(), "best");
}

// An available paper of the same name is taken first, even when another paper is listed before it.
// Otherwise the closest size wins, then the closest margins, then the position in the list. A4 is
// under an inch longer than letter and legal is three inches longer, so letter moves to A4. If
// nothing is close enough, the paper is cleared.
TEST(GBPrintInfoValidation, PaperValidationPicksTheNearestAvailablePaper)
{
    const GBPaper letter = genericPaper("na-letter");
    const GBPaper a4 = genericPaper("iso-a4");
    const GBPaper legal = genericPaper("na-legal");
    const GBPaper photoL = genericPaper("photo-l-35x5");
    // The printer's own letter sheet has the usual name and size with 12-point margins: 12 + 588
    // leaves 12 of 612 across, and 12 + 768 leaves 12 of 792 down.
    const GBPaper printerLetter("na-letter", { 612, 792 }, { 12, 12, 588, 768 }, letter.attributes());
    struct Case
    {
        const char *what;
        GBPaper current;
        QList<GBPaper> available;
        // An empty value means that the info must end up without a paper.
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
        // The paper is set before the printer, so the move to an available paper happens inside
        // setPrinter.
        info.setPaper(c.current, false);
        info.setPrinter(printer);
        EXPECT_EQ(info.paper(), c.expected);
    }
}

TEST(GBPrintInfoValidation, SameNamedPaperReplacesThePaperButKeepsTheOption)
{
    ScopedLocale locale("en_US");
    auto info = GBPrintInfo::defaultEverydayProfilePrintInfo();
    // Taken before binding, to show that swapping in the printer's sheet of the same name does not
    // disturb the chosen option.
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
    // "photo-paper" is a marker: choosing a plain paper option turns the media into "plain-paper",
    // so the value shows whether setPaperOption got as far as changing the media.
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
    // The preset offers more sizes, but only those whose paper the printer has, letter and A4,
    // count as available.
    EXPECT_EQ(everyday->availablePaperOptions().size(), 2);
}

TEST(GBPrintInfoValidation, BorderlessOptionMovesToTheBorderlessPaperOnceOffered)
{
    ScopedLocale locale("en_US");
    auto photo = GBPrintInfo::defaultPhotoProfilePrintInfo();
    // The bordered sheet is set on purpose. The photo default for this locale is already
    // borderless, so without this line the move would not show.
    photo->setPaper(genericPaper("photo-4x6-10x15"), false);
    auto printer = std::make_shared<FakePrinter>();
    printer->printerPapers = { genericPaper("photo-4x6-10x15"), genericPaper("photo-4x6-10x15-borderless") };
    printer->trays = { "main-tray", "photo-tray" };
    // The 4x6 option covers both sheets and prefers the borderless one, so binding changes the
    // paper even though the printer also has the current sheet. The option keeps its own name.
    photo->setPrinter(printer);
    EXPECT_EQ(photo->paper()->name(), "photo-4x6-10x15-borderless");
    EXPECT_EQ(photo->paperOption()->name(), "photo-4x6-10x15");

    // Compositions the option does not allow are refused.
    photo->setContentComposition(GBContentComposition::compositionWithName("4x6-composition"));
    EXPECT_EQ(photo->contentComposition()->name(), "full-page-composition");
    photo->setContentComposition(GBContentComposition::compositionWithName("two-2.5x3.25-composition"));
    EXPECT_EQ(photo->contentComposition()->name(), "two-2.5x3.25-composition");
}

namespace {

// A printer made of one raster service whose papers and constraints the test sets.
struct RealPrinter
{
    std::shared_ptr<FakePrintService> service = rasterService("SN-validation");
    std::shared_ptr<FakeConstrains> constrains = std::make_shared<FakeConstrains>();
    GBPrinter::Ptr printer;

    // The service receives its papers and constraints before the printer is built from it. Limits
    // can still be inserted later through the shared constraints object, as long as that happens
    // before the info is bound.
    explicit RealPrinter(const QList<GBPaper> &papers)
    {
        service->papers = papers;
        service->constrains = constrains;
        printer = GBPrinter::printerWithPrintService(service);
    }
};

} // namespace

TEST(GBPrintInfoValidation, BoundToAPrinterOfItsServices)
{
    {
        SCOPED_TRACE("Letter on an A4-only printer");
        RealPrinter real({ genericPaper("iso-a4") });
        GBPrintInfo info;
        info.setPaper(genericPaper("na-letter"), false);
        info.setPrinter(real.printer);
        // Stops the test here if no paper was found, since the next line reads through the
        // optional.
        ASSERT_TRUE(info.paper());
        EXPECT_EQ(info.paper()->name(), "iso-a4");
        EXPECT_EQ(info.targetPrinterName(), "Model X");
    }
    {
        SCOPED_TRACE("a photo paper no printer paper comes near");
        RealPrinter real({ genericPaper("na-letter"), genericPaper("iso-a4") });
        GBPrintInfo info;
        info.setPaper(genericPaper("photo-l-35x5"), false);
        info.setPrinter(real.printer);
        EXPECT_FALSE(info.paper());
        // Without a paper the size reads as zero by zero, so callers get an empty size and not the
        // old one.
        EXPECT_EQ(info.paperSize(), QSizeF(0, 0));
    }
    {
        SCOPED_TRACE("constraints allowing one value force it");
        RealPrinter real({ genericPaper("iso-a4") });
        real.constrains->allowed.insert("quality", { "best" });
        real.constrains->allowed.insert("colorMode", { "black-and-white" });
        GBPrintInfo info;
        info.setPaper(genericPaper("iso-a4"), false);
        info.setQuality("draft");
        info.setPrinter(real.printer);
        EXPECT_EQ(info.quality(), "best");
        EXPECT_EQ(info.colorMode(), "black-and-white");
        EXPECT_EQ(strings(info.availableValuesForPrintSetting("quality")), QStringList { "best" });
    }
}

// A tray chosen by name is used as it is, even when the printer can pick one itself. Automatic
// selection gives "automatic" only if the service supports it; otherwise the preset category
// decides, so "photo" feeds from the photo tray and "general" from the main tray.
TEST(GBPrintInfoValidation, TrayToFeedFrom)
{
    const GBPaper photoPaper("photo-4x6-10x15", { 288, 432 }, { 0, 0, 288, 432 },
        { { "supportedPaperSources", QStringList { "main-tray", "photo-tray" } } });
    struct Case
    {
        const char *what;
        QString source;
        bool autoTray;
        QString category;
        QString expected;
    } cases[] = {
        { "a chosen tray", "main-tray", true, "photo", "main-tray" },
        { "the printer picks", "auto-tray-selection", true, "photo", "automatic" },
        { "photos from the photo tray", "auto-tray-selection", false, "photo", "photo-tray" },
        { "documents from the main tray", "auto-tray-selection", false, "general", "main-tray" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RealPrinter real({ photoPaper });
        real.service->autoTray = c.autoTray;
        GBPrintInfo info;
        // The value comes first and the key second.
        info.setValue(c.category, "originated-preset-category");
        info.setPaper(photoPaper, false);
        info.setPrinter(real.printer);
        // Set last, so nothing that setPrinter does to the settings can come after the choice
        // under test.
        info.setPaperSource(c.source);
        EXPECT_EQ(info.selectedPaperTray(), c.expected);
    }
    EXPECT_TRUE(GBPrintInfo::defaultPhotoPaperSizes().contains("photo-l-35x5"));
    EXPECT_EQ(GBPrintInfo::defaultPhotoPaperSizes().size(), 3);
}

// Keywords are built from the names of the available paper options plus the texts of the allowed
// values of the settings the printer reports as changeable.
TEST(GBPrintInfoValidation, SearchKeywordsDescribeWhatThePrinterCanDo)
{
    ScopedLocale locale("en_US");
    RealPrinter real({ genericPaper("na-letter"), genericPaper("iso-a4") });
    real.constrains->allowed.insert("quality", { "draft", "best" });
    real.constrains->allowed.insert("colorMode", { "color", "grayscale" });
    // "not-applicable" is the only value allowed, which leaves duplex mode without any list of
    // search values.
    real.constrains->allowed.insert("duplex-mode", { "not-applicable" });
    auto info = GBPrintInfo::defaultEverydayProfilePrintInfo();
    info->setPrinter(real.printer);
    const auto paper = info->paper();

    EXPECT_EQ(info->changeablePrintSettingsPriorties(), QStringList({ "quality", "colorMode", "duplex-mode" }));
    EXPECT_EQ(strings(info->searchKeywordValuesForPrintSetting("quality")), QStringList({ "draft", "best" }));
    // Not a setting searches vary, or nothing applicable allowed.
    EXPECT_FALSE(info->searchKeywordValuesForPrintSetting("media"));
    EXPECT_FALSE(info->searchKeywordValuesForPrintSetting("duplex-mode"));
    EXPECT_FALSE(info->searchKeywordValuesForPrintSetting("orientation"));

    QSet<QString> optionNames;
    for (const GBPaperOption &option : info->availablePaperOptions())
        optionNames.insert(option.humanReadableName());
    // Guards the comparisons below, which would prove little if there were no option names.
    ASSERT_FALSE(optionNames.isEmpty());

    // No changeable settings: only the paper option names.
    EXPECT_EQ(info->searchKeywords(), optionNames);

    // The changed list has to get from the service to the info: the printer drops its current
    // service and selects one again, then the info resets its printer settings before the keywords
    // are read.
    real.service->changeable = QStringList { "quality", "colorMode" };
    real.printer->setCurrentPrintService(nullptr);
    real.printer->updateCurrentPrintService();
    info->resetPrinterSettings();
    const QSet<QString> words = info->searchKeywords();
    const QVariantMap texts = info->localizedSettingValues().value();
    EXPECT_TRUE(words.contains(optionNames));
    EXPECT_TRUE(words.contains(texts.value("quality").toMap().value("best").toString()));
    EXPECT_TRUE(words.contains(texts.value("colorMode").toMap().value("grayscale").toString()));
    // "normal" is a known quality but not an allowed one, so its text must not become a keyword.
    EXPECT_FALSE(words.contains(texts.value("quality").toMap().value("normal").toString()));
    // The four extra words are two qualities, draft and best, and two color modes, color and
    // grayscale. The exact count also shows that no other setting adds words.
    EXPECT_EQ(words.size(), optionNames.size() + 4);
    // The print info ends with its own paper.
    EXPECT_EQ(info->paper(), paper);

    auto photo = GBPrintInfo::defaultPhotoProfilePrintInfo();
    // The photo info varies only the media, unlike the everyday one above, which varies quality,
    // color and duplex mode.
    EXPECT_EQ(photo->changeablePrintSettingsPriorties(), QStringList { "media" });
}
