/*
 * Checks the print settings object: its defaults, the presets it is built from, page selection,
 * orientation geometry, archiving, copying and the texts shown to users. Most settings live in one
 * attribute map under string keys, and the typed getters supply a fallback where a key is missing.
 * That is why many tests look at the map as well as at the getter. Some setters drop dependent
 * settings when their value changes, so the order of calls in a test matters. Restoring from an
 * archive also adjusts some values, so a round trip is not always an exact copy. Tests that depend
 * on regional papers fix the locale first.
 */
#include "GBPrintInfo.h"
#include "PrintSettingsFakes.h"

#include <gtest/gtest.h>

namespace {

// Archives and restores in one step. The result is null when reading fails, so callers check it
// before use.
GBPrintInfo::Ptr roundTrip(const GBPrintInfo &info)
{
    return platform::KeyedUnarchiver::unarchiveObjectOfClass<GBPrintInfo>(platform::KeyedArchiver::archivedData(info));
}

// Gives an info with the initial defaults and a paper but no preset or printer, for tests that
// need geometry or equality alone.
GBPrintInfo::Ptr infoWithPaper(const QString &paperName)
{
    auto info = std::make_shared<GBPrintInfo>();
    info->setPaper(genericPaper(paperName), false);
    return info;
}

} // namespace

TEST(GBPrintInfo, InitSetsTheDefaultsButStoresNoOrientationOrPageCount)
{
    const GBPrintInfo info;
    EXPECT_TRUE(info.checkPrinterState());
    EXPECT_TRUE(info.transform().isIdentity());
    EXPECT_EQ(info.contentMode(), 0u);
    EXPECT_FLOAT_EQ(info.renderQuaility(), 0.9f);
    EXPECT_EQ(info.selectedPhotoArea(), QRectF(0, 0, 1, 1));
    EXPECT_EQ(info.numberOfImages(), 1u);
    EXPECT_EQ(info.colorMode(), "color");
    EXPECT_EQ(info.duplexMode(), "off");
    EXPECT_EQ(info.paperSource(), "auto-tray-selection");
    // The selected tray is stored apart from the paper source, which stays automatic.
    EXPECT_EQ(info.valueForKey("selectedTray"), QVariant("main-tray"));
    EXPECT_TRUE(info.attributes().contains("pageOrder"));

    // The getters answer 0 for a missing orientation or page count, so only the map can show that
    // nothing has been stored.
    for (const char *absent : { "orientation", "documentPageCount", "media", "quality", "paper-option",
             "content-composition", "selectedPageRange" })
        EXPECT_FALSE(info.attributes().contains(absent)) << absent;
    EXPECT_EQ(info.printOrientation(), 0u);
    EXPECT_EQ(info.documentPageCount(), 0u);
    EXPECT_FALSE(info.paper());
    EXPECT_FALSE(info.printer());
    // Without a paper the geometry is empty rather than undefined.
    EXPECT_EQ(info.paperSize(), QSizeF(0, 0));
    EXPECT_EQ(info.pageRect(), QRectF(0, 0, 0, 0));

    // Given values replace the defaults key by key: duplex is not in the dictionary and stays off.
    const GBPrintInfo withDictionary(QVariantMap { { "colorMode", "grayscale" }, { "job-name", "Report" } });
    EXPECT_EQ(withDictionary.colorMode(), "grayscale");
    EXPECT_EQ(withDictionary.jobName(), "Report");
    EXPECT_EQ(withDictionary.duplexMode(), "off");
}

TEST(GBPrintInfo, DefaultPrintInfosPerCategory)
{
    struct Case
    {
        const char *locale;
        const char *category;
        const char *presetName;
        const char *paper;
        const char *option;
        const char *media;
        const char *quality;
        // Of the four categories, everyday alone expects mode 1.
        quint64 contentMode;
    } cases[] = {
        // Without a printer only the automatic and main trays apply, so the photo tray does not stay.
        { "en_US", "photo", "Photo-Normal", "photo-4x6-10x15-borderless", "photo-4x6-10x15", "photo-paper", "normal",
            0 },
        { "ja_JP", "photo", "Photo-Normal", "photo-l-35x5-borderless", "photo-l-35x5", "photo-paper", "normal", 0 },
        { "en_US", "everyday", "Plain-Normal", "na-letter", "na-letter", "plain-paper", "normal", 1 },
        { "de_DE", "everyday", "Plain-Normal", "iso-a4", "iso-a4", "plain-paper", "normal", 1 },
        { "en_US", "mixed", "Plain-Normal", "na-letter", "na-letter", "plain-paper", "normal", 0 },
        // The general preset sets nothing, so validation fills the first media and quality.
        { "en_US", "general", "Default", "na-letter", "na-letter", "photo-paper", "draft", 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.category);
        // Set anew for each case before the info is built, because the default paper follows the
        // region: the photo category gives 4x6 for en_US and the L size for ja_JP.
        ScopedLocale locale(c.locale);
        // The everyday category goes through its own factory function, so that path is covered by
        // the same expectations.
        const auto info = QString(c.category) == "everyday"
            ? GBPrintInfo::defaultEverydayProfilePrintInfo()
            : GBPrintInfo::defaultPrintInfoForPresetCategory(c.category);
        EXPECT_EQ(info->originatedPresetCategory(), c.category);
        EXPECT_EQ(info->originatedPresetName(), c.presetName);
        // A failed assertion leaves the whole test, so the cases after it do not run; it guards
        // the dereference on the next line.
        ASSERT_TRUE(info->paper());
        EXPECT_EQ(info->paper()->name(), c.paper);
        ASSERT_TRUE(info->paperOption());
        // The option keeps the plain paper name even where the chosen paper is the borderless one.
        EXPECT_EQ(info->paperOption()->name(), c.option);
        ASSERT_TRUE(info->contentComposition());
        EXPECT_EQ(info->contentComposition()->name(), "full-page-composition");
        EXPECT_EQ(info->mediaType(), c.media);
        EXPECT_EQ(info->quality(), c.quality);
        EXPECT_EQ(info->paperSource(), "auto-tray-selection");
        EXPECT_EQ(info->contentMode(), c.contentMode);
        // Unlike a newly constructed info, one built from a preset stores an orientation.
        EXPECT_TRUE(info->attributes().contains("orientation"));
        EXPECT_FALSE(info->suggestedPaperNames().isEmpty());
    }
    // An unknown category still gives an info object, just without a paper.
    EXPECT_EQ(GBPrintInfo::defaultPrintInfoForPresetCategory("posters")->paper(), std::nullopt);
}

TEST(GBPrintInfo, OrientationAndPageCountChangesSelectAllPagesAgain)
{
    GBPrintInfo info;
    info.setDocumentPageCount(5);
    info.selectPagesInRange({ 1, 2 });
    // A missing orientation already reads as 0, so this is no change: nothing is stored and the
    // range stays.
    info.setPrintOrientation(0);
    EXPECT_FALSE(info.attributes().contains("orientation"));
    EXPECT_EQ(info.selectedPageRange(), (GBRange { 1, 2 }));

    // Going from 0 to 1 is a real change, so the value is stored and the page range is dropped.
    info.setPrintOrientation(1);
    EXPECT_EQ(info.valueForKey("orientation").toULongLong(), 1u);
    EXPECT_FALSE(info.attributes().contains("selectedPageRange"));

    info.selectPagesInRange({ 1, 2 });
    // The count is 5 already, so the range survives; the change to 6 below removes it.
    info.setDocumentPageCount(5);
    EXPECT_TRUE(info.attributes().contains("selectedPageRange"));
    info.setDocumentPageCount(6);
    EXPECT_FALSE(info.attributes().contains("selectedPageRange"));
}

TEST(GBPrintInfo, PageSelection)
{
    struct Case
    {
        const char *what;
        // A range is a first page, counted from zero, and a number of pages. With 5 pages, {2, 3}
        // fits because 2 + 3 = 5, while {3, 3} would reach 6 and is ignored. {5, 0} ends exactly
        // at 5, so it is kept and selects nothing. In the overflow case, 2 plus the largest 64-bit
        // value wraps around to 1, so comparing the plain sum with 5 would wrongly accept it.
        std::optional<GBRange> select;
        GBRange expectedRange;
        quint64 expectedCount;
        // Index 5 lies just past the last of the 5 pages. Without a stored range it still reads as
        // selected, since there is no range to exclude it.
        QList<bool> selected; // for pages 0..5
    } cases[] = {
        { "no range", std::nullopt, { 0, 5 }, 5, { true, true, true, true, true, true } },
        { "fits", GBRange { 2, 3 }, { 2, 3 }, 3, { false, false, true, true, true, false } },
        { "past the end is ignored", GBRange { 3, 3 }, { 0, 5 }, 5, { true, true, true, true, true, true } },
        { "empty range", GBRange { 5, 0 }, { 5, 0 }, 0, { false, false, false, false, false, false } },
        { "overflowing range is ignored", GBRange { 2, ~quint64(0) }, { 0, 5 }, 5,
            { true, true, true, true, true, true } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new info for each case, so a range accepted by one case cannot hide that the next one
        // was ignored.
        GBPrintInfo info;
        info.setDocumentPageCount(5);
        if (c.select)
            info.selectPagesInRange(*c.select);
        EXPECT_EQ(info.selectedPageRange(), c.expectedRange);
        EXPECT_EQ(info.selectedPageCount(), c.expectedCount);
        for (qsizetype page = 0; page < c.selected.size(); ++page)
            EXPECT_EQ(info.isPageSelectedForIndex(page), c.selected[page]) << page;
    }

    GBPrintInfo info;
    info.setDocumentPageCount(5);
    info.selectPagesInRange({ 2, 3 });
    // Undoes an accepted range: the answer is again the full document, from page 0 for 5 pages.
    info.selectAllPages();
    EXPECT_EQ(info.selectedPageRange(), (GBRange { 0, 5 }));
}

TEST(GBPrintInfo, CopiesAndImagesPerSheetReadWithTheirFallbacks)
{
    GBPrintInfo info;
    struct Case
    {
        // Missing, zero and text values all read as one copy. The text "3" is not converted, while
        // a plain int 4 is accepted although the other number is stored as a 64-bit value.
        QVariant stored;
        quint64 expected;
    } copies[]
        = { { QVariant(), 1 }, { QVariant::fromValue<quint64>(0), 1 }, { QVariant("3"), 1 }, { QVariant(4), 4 } };
    for (const Case &c : copies) {
        info.setValue(c.stored, "numberOfCopies");
        EXPECT_EQ(info.numberOfCopies(), c.expected) << c.stored.toString().toStdString();
    }
    info.setNumberOfCopies(7);
    EXPECT_EQ(info.numberOfCopies(), 7u);

    info.setSelectedPhotoArea({ 0.1, 0.1, 0.5, 0.5 });
    // The count changes from 1 to 2, which resets the photo area to the whole picture.
    info.setNumberOfImages(2);
    EXPECT_EQ(info.selectedPhotoArea(), QRectF(0, 0, 1, 1));
    info.setSelectedPhotoArea({ 0.1, 0.1, 0.5, 0.5 });
    // The count is 2 already, so the area set just before is kept.
    info.setNumberOfImages(2);
    EXPECT_EQ(info.selectedPhotoArea(), QRectF(0.1, 0.1, 0.5, 0.5));
    EXPECT_EQ(info.numberOfImages(), 2u);

    // An empty value removes the key. The area then reads as an empty rectangle, not as the
    // initial whole picture, whereas a missing transform reads as identity.
    info.setValue({}, "selectedPhotoArea");
    EXPECT_EQ(info.selectedPhotoArea(), QRectF(0, 0, 0, 0));
    info.setValue({}, "transform");
    EXPECT_TRUE(info.transform().isIdentity());
}

TEST(GBPrintInfo, TypedAccessorsAndKeyValueAccess)
{
    auto info = GBPrintInfo::defaultProfilePrintInfo();
    EXPECT_FALSE(info->boolForKey("flag"));
    info->setBool(true, "flag");
    EXPECT_TRUE(info->boolForKey("flag"));
    info->setInteger(12, "count");
    EXPECT_EQ(info->integerForKey("count"), 12u);
    EXPECT_EQ(info->integerForKey("missing"), 0u);
    info->setFloat(0.25f, "ratio");
    EXPECT_FLOAT_EQ(info->floatForKey("ratio"), 0.25f);

    // Key-value access answers from the attributes, even for the name of a field.
    ASSERT_TRUE(info->paper());
    // The paper is a field outside the map, so its name is free as a key; storing text under it
    // leaves the real paper alone.
    EXPECT_FALSE(info->valueForKey("paper").isValid());
    info->setValue("something", "paper");
    EXPECT_EQ(info->valueForKey("paper"), QVariant("something"));
    EXPECT_EQ(info->paper()->name(), "na-letter");

    info->setJobName("Invoice");
    // A null name removes the entry instead of storing an empty one.
    info->setJobName(QString());
    EXPECT_FALSE(info->attributes().contains("job-name"));
}

TEST(GBPrintInfo, ResetDocumentSpecificSettingsKeepsThePreferences)
{
    ScopedLocale locale("en_US");
    auto info = GBPrintInfo::defaultPhotoProfilePrintInfo();
    info->setJobName("Holiday");
    info->setDocumentPageCount(3);
    info->selectPagesInRange({ 0, 1 });
    info->setTransform(QTransform::fromScale(2, 2));
    info->setPrintOrientationMode(1);
    info->setNumberOfCopies(2);
    info->setNumberOfImages(2);
    // Given after the range and the page count, this may drop the range again; the removed keys
    // below are checked for absence in either case.
    info->setPrintOrientation(1);
    info->setDuplexMode("long-edge-binding");
    const QStringList kept { "media", "quality", "colorMode", "duplex-mode", "paperSource", "orientation", "pageOrder",
        "paper-option", "content-composition" };
    // A snapshot taken after the changes and before the reset, so the kept values are compared
    // with what was really set.
    QVariantMap before;
    for (const QString &key : kept)
        before.insert(key, info->valueForKey(key));

    info->resetDocumentSpecificSettings();
    // Absence is checked in the map because the getters would hide it behind their fallbacks.
    for (const char *removed : { "job-name", "documentPageCount", "selectedPageRange", "selectedPhotoArea", "transform",
             "content-mode", "render-quality", "orientationMode", "numberOfCopies", "numberOfImages" })
        EXPECT_FALSE(info->attributes().contains(removed)) << removed;
    for (const QString &key : kept) {
        // Two missing values would compare equal, so the comparison below proves nothing unless
        // the value is known to exist.
        EXPECT_TRUE(info->valueForKey(key).isValid()) << key.toStdString();
        EXPECT_EQ(info->valueForKey(key), before.value(key)) << key.toStdString();
    }
}

TEST(GBPrintInfo, LandscapeGeometryTurnsThePrintableRectangle)
{
    auto info = infoWithPaper("na-letter");
    // Turning swaps width and height. The old top margin 9 becomes the left one, and the old right
    // margin, 612 - 18 - 576 = 18, becomes the top one.
    EXPECT_EQ(info->pageRectForPrintOrientation(1), QRectF(9, 18, 747, 576));
    EXPECT_EQ(info->paperSizeForPrintOrientation(1), QSizeF(792, 612));
    // Just the value 1 means landscape. The "use document" value 2 and the unknown 7 give portrait
    // geometry.
    for (quint64 portrait : { 0, 2, 7 }) {
        EXPECT_EQ(info->pageRectForPrintOrientation(portrait), QRectF(18, 9, 576, 747));
        EXPECT_EQ(info->paperSizeForPrintOrientation(portrait), QSizeF(612, 792));
    }
    // Has the size of the page rectangle with its origin moved to zero, and follows the stored
    // orientation.
    EXPECT_EQ(info->imageablePageRect(), QRectF(0, 0, 576, 747));
    info->setPrintOrientation(1);
    EXPECT_EQ(info->pageRect(), QRectF(9, 18, 747, 576));
    EXPECT_EQ(info->paperSize(), QSizeF(792, 612));
    EXPECT_EQ(info->imageablePageRect(), QRectF(0, 0, 747, 576));

    // An asymmetric printable area shows which edge goes where: its right margin becomes the top one.
    GBPrintInfo odd;
    odd.setPaper(GBPaper("odd", { 600, 800 }, { 10, 20, 500, 700 }), false);
    // The right margin is 600 - 10 - 500 = 90 and becomes y; the old top margin 20 becomes x. With
    // letter both side margins are 18, so a turn in the wrong direction would go unseen there.
    EXPECT_EQ(odd.pageRectForPrintOrientation(1), QRectF(20, 90, 700, 500));
}

TEST(GBPrintInfo, OrientationOfAPDFPage)
{
    struct Case
    {
        const char *what;
        // 0 is portrait, 1 is landscape and 2 leaves the choice to the page.
        quint64 orientation;
        // The size of the page box before turning, and its rotation in degrees, which may be
        // negative.
        std::optional<GBPDFPageBox> page;
        // With orientation 2 an odd number of quarter turns swaps the sides, and landscape then
        // needs a width greater than the height. So 792 by 612 turned 90 becomes 612 by 792,
        // giving 0, and 612 by 792 turned -90 gives 1. A square is never wider than high, so it
        // gives 0. Without a page, 2 is returned as it is; with 0 or 1 stored, the page is not
        // consulted.
        quint64 expected;
    } cases[] = {
        { "landscape box turned a quarter", 2, GBPDFPageBox { { 792, 612 }, 90 }, 0 },
        { "landscape box", 2, GBPDFPageBox { { 792, 612 }, 0 }, 1 },
        { "portrait box turned three quarters", 2, GBPDFPageBox { { 612, 792 }, 270 }, 1 },
        { "portrait box turned half", 2, GBPDFPageBox { { 612, 792 }, 180 }, 0 },
        { "portrait box turned back a quarter", 2, GBPDFPageBox { { 612, 792 }, -90 }, 1 },
        { "square page turned a quarter", 2, GBPDFPageBox { { 500, 500 }, 90 }, 0 },
        { "square page", 2, GBPDFPageBox { { 500, 500 }, 0 }, 0 },
        { "no page", 2, std::nullopt, 2 },
        { "fixed landscape", 1, GBPDFPageBox { { 612, 792 }, 0 }, 1 },
        { "fixed portrait", 0, GBPDFPageBox { { 792, 612 }, 0 }, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto info = infoWithPaper("na-letter");
        info->setPrintOrientation(c.orientation);
        EXPECT_EQ(info->printOrientationForPDFPage(c.page), c.expected);
        const QSizeF size = info->paperSizeForPDFPage(c.page);
        // An unresolved 2 counts as portrait here, which covers the case without a page.
        EXPECT_EQ(size, c.expected == 1 ? QSizeF(792, 612) : QSizeF(612, 792));
        EXPECT_EQ(info->pageRectForPDFPage(c.page), info->pageRectForPrintOrientation(c.expected));
    }
}

TEST(GBPrintInfo, ArchiveRoundTripKeepsAttributesAndPaper)
{
    ScopedLocale locale("en_US");
    auto info = GBPrintInfo::defaultPhotoProfilePrintInfo();
    info->setDocumentPageCount(4);
    // Selected after the page count, because changing the count would clear the range.
    info->selectPagesInRange({ 1, 2 });
    info->setTransform(QTransform(0, 1, -1, 0, 20, 30));
    info->setSelectedPhotoArea({ 0.25, 0, 0.5, 1 });
    info->setNumberOfCopies(3);
    info->setJobName("Garden");
    info->setRenderQuaility(0.75f);
    info->setMediaType("plain-paper");
    info->setQuality("best");
    // A nested map under a key of the test's own shows that values without a typed accessor are
    // archived too.
    info->setValue(QVariantMap { { "tray", "main-tray" }, { "level", 2 } }, "extra");
    info->setCheckPrinterState(false);
    info->setContentSource("Photos");
    info->setContentComposition(GBContentComposition::compositionWithName("two-64x84-composition"));
    // Confirms that the info took the composition, so a later mismatch must come from archiving.
    ASSERT_EQ(info->contentComposition()->name(), "two-64x84-composition");

    const auto back = roundTrip(*info);
    ASSERT_TRUE(back);
    // Holds although the printer state check and the content source were changed above, because
    // neither takes part in equality.
    EXPECT_EQ(*back, *info);
    EXPECT_EQ(back->hash(), info->hash());
    EXPECT_EQ(back->selectedPageRange(), (GBRange { 1, 2 }));
    EXPECT_EQ(back->transform(), QTransform(0, 1, -1, 0, 20, 30));
    EXPECT_EQ(back->paper(), info->paper());
    EXPECT_EQ(back->paperOption(), info->paperOption());
    EXPECT_EQ(back->contentComposition()->contentCompositionDisplayUnits(), 1);
    EXPECT_FLOAT_EQ(back->renderQuaility(), 0.75f);
    EXPECT_EQ(back->availablePaperOptions().size(), info->availablePaperOptions().size());
    // Neither this flag nor the content source is archived: the flag returns to its default of
    // true and the source to empty.
    EXPECT_TRUE(back->checkPrinterState());
    EXPECT_TRUE(back->contentSource().isEmpty());
    EXPECT_FALSE(back->printer());
}

TEST(GBPrintInfo, RestoringResetsOrientationAndPageOrderAndKeepsArchivedChoices)
{
    ScopedLocale locale("en_US");
    auto info = GBPrintInfo::defaultPhotoProfilePrintInfo();
    info->setDocumentPageCount(6);
    info->setPrintOrientation(1);
    info->setPrintOrientationMode(1);
    // Comes after the page count and the orientation, since a change of either would drop the
    // range.
    info->selectPagesInRange({ 2, 2 });
    info->setPageOrder(2);
    info->setMediaType("plain-paper");
    info->setQuality("draft");
    info->setPaperSource("main-tray");
    // Preset lists from an older release; the current preset's lists replace them.
    info->setValue(QStringList { "iso-a4" }, "originated-preset-supported-papers");
    // A preset name and a paper list that the current photo preset does not have, to show that
    // both are refreshed on restoring.
    info->setValue("Photo-Old", "originated-preset-name");

    const auto back = roundTrip(*info);
    ASSERT_TRUE(back);
    // Orientation mode 1 marks the orientation as the user's choice for that document, so it
    // returns to 0 and the page range goes with it.
    EXPECT_EQ(back->printOrientation(), 0u);
    EXPECT_FALSE(back->attributes().contains("selectedPageRange"));
    EXPECT_EQ(back->pageOrder(), 0u);
    // Media, quality and paper source differ from the preset's values, so finding them again shows
    // that refreshing the preset does not overwrite them.
    EXPECT_EQ(back->mediaType(), "plain-paper");
    EXPECT_EQ(back->quality(), "draft");
    EXPECT_EQ(back->paperSource(), "main-tray");
    EXPECT_EQ(back->originatedPresetName(), "Photo-Normal");
    EXPECT_EQ(back->suggestedPaperNames(), GBPrintPreset::defaultPresets().value("photo")->supportedPaperSizes());

    // Without a user-chosen orientation the archived orientation and range stay.
    info->setPrintOrientationMode(0);
    // The original info still has orientation 1, as a round trip does not change its source. With
    // mode 0, both it and this range come back unchanged.
    info->selectPagesInRange({ 2, 2 });
    const auto kept = roundTrip(*info);
    EXPECT_EQ(kept->printOrientation(), 1u);
    EXPECT_EQ(kept->selectedPageRange(), (GBRange { 2, 2 }));
}

TEST(GBPrintInfo, RestoringReplacesAPaperTheInfoCannotUse)
{
    ScopedLocale locale("en_US");
    auto info = GBPrintInfo::defaultProfilePrintInfo();
    // A letter paper with other margins, as an earlier printer reported it.
    const GBPaper printerLetter(
        "na-letter", { 612, 792 }, { 12, 12, 588, 768 }, genericPaper("na-letter").attributes());
    // Same name and sheet as the generic letter, but margins of 12 all around.
    info->setPaper(printerLetter, false);
    const auto back = roundTrip(*info);
    ASSERT_TRUE(back);
    // The restored info has no printer that offers such a sheet, so the generic paper of the same
    // name takes its place.
    EXPECT_EQ(back->paper(), genericPaper("na-letter"));
    EXPECT_EQ(back->paperOption()->name(), "na-letter");
}

TEST(GBPrintInfo, DamagedArchivesReadAsEmptyOrAbsent)
{
    // Data that is no archive at all gives null, unlike the readable archive with wrong values
    // further down, which gives an info.
    EXPECT_FALSE(platform::KeyedUnarchiver::unarchiveObjectOfClass<GBPrintInfo>(QByteArray("not an archive")));
    EXPECT_FALSE(platform::KeyedUnarchiver::unarchiveObjectOfClass<GBPrintInfo>(QByteArray()));

    // Attributes of the wrong kind: an info without attributes and without a paper.
    struct Damaged : platform::Coding
    {
        // The real class name makes the unarchiver build a print info from these values.
        QString archiveClassName() const override { return "GBPrintInfo"; }
        void encodeWithCoder(platform::KeyedArchiver &coder) const override
        {
            // A list where a map belongs, and below it text where a paper belongs.
            coder.encodeValue(QStringList { "x" }, "attributes");
            coder.encodeValue("letter", "paper");
        }
    };
    const auto info = platform::KeyedUnarchiver::unarchiveObjectOfClass<GBPrintInfo>(
        platform::KeyedArchiver::archivedData(Damaged()));
    ASSERT_TRUE(info);
    // The page order is written during restoring, so it is the single key left; the constructor's
    // defaults, such as the colour mode, are not filled in.
    EXPECT_EQ(info->attributes().keys(), QStringList { "pageOrder" });
    EXPECT_FALSE(info->paper());
    // Copies and images still read as 1, through the getters' fallbacks.
    EXPECT_EQ(info->numberOfCopies(), 1u);
    EXPECT_EQ(info->numberOfImages(), 1u);
}

TEST(GBPrintInfo, CopyIsEqualAndIndependent)
{
    ScopedLocale locale("en_US");
    auto printer = std::make_shared<FakePrinter>();
    // The fake printer needs its papers before it is attached, so that the borderless photo paper
    // remains usable and stays selected.
    printer->printerPapers
        = { genericPaper("photo-4x6-10x15-borderless"), genericPaper("photo-4x6-10x15"), genericPaper("na-letter") };
    auto info = GBPrintInfo::defaultPhotoProfilePrintInfo();
    info->setPrinter(printer);
    info->setDocumentPageCount(3);
    info->selectPagesInRange({ 0, 2 });
    info->setContentSource("Photos");
    info->setContentMode(2);

    const auto copy = info->copyPrintInfo();
    EXPECT_EQ(*copy, *info);
    // The copy points to the same printer object; the printer itself is not duplicated.
    EXPECT_EQ(copy->printer(), printer);
    EXPECT_EQ(copy->paper(), info->paper());
    EXPECT_EQ(copy->contentSource(), "Photos");
    EXPECT_EQ(copy->contentMode(), 2u);
    // No call in this test sets the name, so it was taken over from the printer and then copied.
    EXPECT_EQ(copy->targetPrinterName(), "Office");

    // Attributes, range, paper and content source are changed in the copy, and the original is
    // then checked for each of them.
    copy->setMediaType("plain-paper");
    copy->selectPagesInRange({ 1, 1 });
    copy->setPaper(genericPaper("na-letter"), false);
    copy->setContentSource("Files");
    EXPECT_EQ(info->mediaType(), "photo-paper");
    EXPECT_EQ(info->selectedPageRange(), (GBRange { 0, 2 }));
    EXPECT_EQ(info->paper()->name(), "photo-4x6-10x15-borderless");
    EXPECT_EQ(info->contentSource(), "Photos");
    EXPECT_NE(*copy, *info);

    // Through the base class too.
    const auto base = std::dynamic_pointer_cast<GBPrintInfo>(static_cast<const MPServiceInfo &>(*info).copy());
    ASSERT_TRUE(base);
    EXPECT_EQ(*base, *info);
}

TEST(GBPrintInfo, EqualityComparesAttributesAndPaperButNotThePrinter)
{
    auto a = infoWithPaper("na-letter");
    auto b = infoWithPaper("na-letter");
    EXPECT_EQ(*a, *b);
    EXPECT_EQ(a->hash(), b->hash());

    auto printer = std::make_shared<FakePrinter>();
    // The printer offers the letter paper, so attaching it gives no reason to replace the paper
    // that equality compares.
    printer->printerPapers = { genericPaper("na-letter") };
    b->setPrinter(printer);
    // Cleared so that the attached printer remains as the difference between the two infos.
    b->setTargetPrinterName(QString());
    EXPECT_EQ(*a, *b);

    b->setPaper(genericPaper("iso-a4"), false);
    EXPECT_NE(*a, *b);
    b->setPaper(genericPaper("na-letter"), false);
    b->setNumberOfCopies(2);
    EXPECT_NE(*a, *b);
    // Removes the key instead of storing 1. Both would read as one copy, but equality compares the
    // map itself.
    b->setValue({}, "numberOfCopies");
    EXPECT_EQ(*a, *b);
    // The state check and the content source now differ from those of the first info and still do
    // not count.
    b->setCheckPrinterState(false);
    b->setContentSource("Files");
    EXPECT_EQ(*a, *b);
}

TEST(GBPrintInfo, LocalizedNamesAndValues)
{
    const GBPrintInfo info;
    const QVariantMap names = *info.localizedSettingNames();
    EXPECT_EQ(names.size(), 8);
    EXPECT_EQ(names.value("duplex-mode"), QVariant("2-Sided"));
    const QVariantMap values = *info.localizedSettingValues();
    EXPECT_EQ(values.size(), 7);
    EXPECT_EQ(values.value("colorMode").toMap().value("black-and-white"), QVariant("Black Only"));
    // The inner maps have text keys, so the numeric orientation is looked up as "2".
    EXPECT_EQ(values.value("orientation").toMap().value("2"), QVariant("Use Document"));
    EXPECT_EQ(values.value("paperSource").toMap().size(), 3);
    // The base class has no names to offer and returns nothing, which is why the calls above can
    // be dereferenced just for a print info.
    EXPECT_FALSE(MPServiceInfo().localizedSettingNames());
}

TEST(GBPrintInfo, Descriptions)
{
    ScopedLocale locale("en_US");
    auto printer = std::make_shared<FakePrinter>();
    printer->printerPapers = { genericPaper("photo-4x6-10x15-borderless"), genericPaper("na-letter") };

    auto photo = GBPrintInfo::defaultPhotoProfilePrintInfo();
    EXPECT_EQ(photo->profileHumanReadableName(), "4x6 in Borderless Photo");
    // Without a printer the text is the paper size alone; the profile name above does mention the
    // borderless photo media.
    EXPECT_EQ(photo->printSettingsDescription(), "4x6 in");
    photo->setPrinter(printer);
    // Changed after the printer was attached: the info shares the object and asks it each time a
    // description is built.
    printer->changeable = { "media" };
    EXPECT_EQ(photo->printSettingsDescription(), "4x6 in Photo");
    photo->setContentComposition(GBContentComposition::compositionWithName("two-64x84-composition"));
    // The composition's unit also decides how the paper is named: with a millimetre layout the
    // same sheet reads 10x15 cm, with an inch layout 4x6 in.
    EXPECT_EQ(photo->printSettingsDescription(), "Two 64x84 mm Photos on 10x15 cm Borderless Photo");
    photo->setContentComposition(GBContentComposition::compositionWithName("two-2.5x3.25-composition"));
    EXPECT_EQ(photo->printSettingsDescription(), "Two 2.5x3.25 in Photos on 4x6 in Borderless Photo");

    auto general = GBPrintInfo::defaultProfilePrintInfo();
    general->setPrinter(printer);
    EXPECT_EQ(general->printSettingsDescription(), "Letter");
    // This readable name does not contain "Color", and "Black Only" is added; with the word in the
    // name, as below, the addition disappears.
    printer->readableName = "NQ Corin 200";
    EXPECT_EQ(general->printSettingsDescription(), "Letter Black Only");
    printer->readableName = "NQ Corin 200 Color";
    EXPECT_EQ(general->printSettingsDescription(), "Letter");
    // Once the printer lists the colour mode as changeable, the info's own choice of grayscale
    // appears in the text.
    printer->changeable = { "colorMode" };
    general->setColorMode("grayscale");
    EXPECT_EQ(general->printSettingsDescription(), "Letter Grayscale");
}
