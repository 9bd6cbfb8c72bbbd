/*
 * Tests the presets that supply a print info's starting settings, default paper and list of paper
 * options. Each of the four categories has a default preset, and its class decides which sizes it
 * supports and how they are grouped into options. The default paper of most categories depends on
 * the current locale, so tests that read it set the locale first. The class must also survive
 * archiving and copying, because it carries the category.
 */
#include "GBPrintPreset.h"
#include "GBEverydayPrintPreset.h"
#include "GBMixedPrintPreset.h"
#include "GBPhotoPrintPreset.h"
#include "PrintSettingsFakes.h"

#include <gtest/gtest.h>

namespace {

// Keeps the order of the options, which the comparisons below rely on.
QStringList optionNames(const QList<GBPaperOption> &options)
{
    QStringList names;
    for (const GBPaperOption &option : options)
        names.append(option.name());
    return names;
}

// Shared by the everyday and mixed presets, in the order in which they list their sizes.
const QStringList EverydaySizes { "na-letter", "na-legal", "iso-a4", "photo-l-35x5", "photo-4x6-10x15",
    "photo-5x7-13x18" };

} // namespace

// Only the Japanese row gets the smaller L photo size, and only the en_US row gets letter for
// everyday printing. The language does not decide this: en_GB gets A4. The general preset stays on
// letter throughout.
TEST(GBPrintPreset, DefaultPapersFollowTheLocale)
{
    struct Case
    {
        const char *locale;
        bool japan;
        const char *photo;
        const char *everyday;
    } cases[] = {
        { "ja_JP", true, "photo-l-35x5-borderless", "iso-a4" },
        { "de_DE", false, "photo-4x6-10x15-borderless", "iso-a4" },
        { "fr_FR", false, "photo-4x6-10x15-borderless", "iso-a4" },
        { "en_US", false, "photo-4x6-10x15-borderless", "na-letter" },
        { "en_GB", false, "photo-4x6-10x15-borderless", "iso-a4" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale);
        // The locale object lives for one pass of the loop, and the presets are asked for inside
        // that pass, so every row reads its own defaults.
        ScopedLocale locale(c.locale);
        EXPECT_EQ(GBPrintPreset::isJapanLocale(), c.japan);
        EXPECT_EQ(GBPrintPreset::defaultPresets().value("photo")->defaultPaperSizeName(), c.photo);
        EXPECT_EQ(GBPrintPreset::defaultPresets().value("everyday")->defaultPaperSizeName(), c.everyday);
        EXPECT_EQ(GBPrintPreset::defaultPresets().value("mixed")->defaultPaperSizeName(), c.everyday);
        EXPECT_EQ(GBPrintPreset::defaultPresets().value("general")->defaultPaperSizeName(), "na-letter");
        EXPECT_EQ(GBPrintPreset::defaultPaperForPresetOfCategory("photo")->name(), c.photo);
        EXPECT_EQ(GBPrintPreset::defaultPaperForPresetOfCategory("everyday")->name(), c.everyday);
    }
}

TEST(GBPrintPreset, PhotoDefaultPaperIsTheWholeBorderless4x6Sheet)
{
    ScopedLocale locale("en_US");
    const auto paper = GBPrintPreset::defaultPaperForPresetOfCategory("photo");
    ASSERT_TRUE(paper);
    EXPECT_EQ(*paper, genericPaper("photo-4x6-10x15-borderless"));
    // At 72 points to the inch, 4 by 6 inches is 288 by 432 points, so the printable area has no
    // margins.
    EXPECT_EQ(paper->pageRect(), QRectF(0, 0, 288, 432));
    // An unknown category gives no paper instead of a general fallback.
    EXPECT_FALSE(GBPrintPreset::defaultPaperForPresetOfCategory("posters"));
}

TEST(GBPrintPreset, DefaultPresetsPerCategory)
{
    struct Case
    {
        const char *category;
        const char *archiveClass;
        const char *name;
        QVariantMap settings;
    } cases[] = {
        { "photo", "GBPhotoPrintPreset", "Photo-Normal",
            { { "media", "photo-paper" }, { "quality", "normal" }, { "paperSource", "photo-tray" } } },
        { "everyday", "GBEverydayPrintPreset", "Plain-Normal",
            { { "media", "plain-paper" }, { "quality", "normal" } } },
        { "mixed", "GBMixedPrintPreset", "Plain-Normal", { { "media", "plain-paper" }, { "quality", "normal" } } },
        { "general", "GBPrintPreset", "Default", {} },
    };
    const auto &presets = GBPrintPreset::defaultPresets();
    EXPECT_EQ(presets.size(), 4);
    // The class catalog and the default presets must cover the same categories, so adding one
    // means extending both.
    EXPECT_EQ(GBPrintPreset::presetClassesCatalog().keys(), presets.keys());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.category);
        const auto preset = presets.value(c.category);
        ASSERT_TRUE(preset);
        EXPECT_EQ(preset->categoryName(), c.category);
        EXPECT_EQ(preset->archiveClassName(), c.archiveClass);
        EXPECT_EQ(preset->name(), c.name);
        EXPECT_EQ(preset->settings(), c.settings);
    }
    // Asking twice gives the same shared preset, not a fresh one with equal content.
    EXPECT_EQ(presets.value("photo"), GBPrintPreset::defaultPresets().value("photo"));
}

// The general preset makes one option for each size, compatible with that size alone. The photo
// preset joins the borderless and bordered sheets of its three small sizes, so its ten sizes
// become seven options, while letter and A4 keep a separate borderless option.
TEST(GBPrintPreset, SupportedSizesAndOptionsPerClass)
{
    const QStringList photoSizes { "photo-l-35x5-borderless", "photo-l-35x5", "photo-4x6-10x15-borderless",
        "photo-4x6-10x15", "photo-5x7-13x18-borderless", "photo-5x7-13x18" };
    const auto general = GBPrintPreset::presetNamed("g", {});
    EXPECT_EQ(general->supportedPaperSizes(),
        QStringList(photoSizes) << "na-letter"
                                << "iso-a4"
                                << "na-legal");
    EXPECT_EQ(optionNames(general->supportedPaperOptions()), general->supportedPaperSizes());
    for (const GBPaperOption &option : general->supportedPaperOptions())
        EXPECT_EQ(option.compatiblePaperNames(), QStringList { option.name() });

    const auto photo = GBPrintPreset::photoCategoryPresetNamed("p", {});
    EXPECT_EQ(photo->supportedPaperSizes(),
        QStringList(photoSizes) << "na-letter"
                                << "iso-a4"
                                << "na-letter-borderless"
                                << "iso-a4-borderless");
    const QList<GBPaperOption> options = photo->supportedPaperOptions();
    // The borderless sheet comes first in each joined pair. The order of the names is part of what
    // is checked.
    const QList<QStringList> compatible {
        { "photo-l-35x5-borderless", "photo-l-35x5" },
        { "photo-4x6-10x15-borderless", "photo-4x6-10x15" },
        { "photo-5x7-13x18-borderless", "photo-5x7-13x18" },
        { "na-letter" },
        { "na-letter-borderless" },
        { "iso-a4" },
        { "iso-a4-borderless" },
    };
    ASSERT_EQ(options.size(), compatible.size());
    for (qsizetype i = 0; i < options.size(); ++i)
        EXPECT_EQ(options[i].compatiblePaperNames(), compatible[i]) << i;
    // Index 1 is the 4x6 option. It allows two-picture layouts besides the full page, while the L
    // option at index 0 allows only one composition.
    QStringList fourBySixCompositions;
    for (const auto &composition : options[1].allowedContentCompositions())
        fourBySixCompositions.append(composition.name());
    EXPECT_EQ(fourBySixCompositions,
        QStringList({ "full-page-composition", "two-2.5x3.25-composition", "two-64x84-composition" }));
    EXPECT_EQ(options[1].defaultContentComposition().name(), "full-page-composition");
    EXPECT_EQ(options[0].allowedContentCompositions().size(), 1);

    const auto everyday = GBPrintPreset::everydayCategoryPresetNamed("e", {});
    const auto mixed = GBPrintPreset::mixedCategoryPresetNamed("m", {});
    EXPECT_EQ(everyday->supportedPaperSizes(), EverydaySizes);
    EXPECT_EQ(mixed->supportedPaperSizes(), EverydaySizes);
    // The mixed preset shares its options with the everyday one; the category name is what tells
    // them apart here.
    EXPECT_EQ(mixed->supportedPaperOptions(), everyday->supportedPaperOptions());
    EXPECT_EQ(optionNames(mixed->supportedPaperOptions()), EverydaySizes);
    EXPECT_EQ(mixed->categoryName(), "mixed");
    EXPECT_EQ(everyday->categoryName(), "everyday");
}

TEST(GBPrintPreset, ArchiveRoundTripKeepsTheClass)
{
    for (const auto &preset : GBPrintPreset::defaultPresets()) {
        SCOPED_TRACE(preset->categoryName().toStdString());
        // The archive is read back as the base class, yet the object must return as the subclass
        // that was stored.
        const auto back = platform::KeyedUnarchiver::unarchiveObjectOfClass<GBPrintPreset>(
            platform::KeyedArchiver::archivedData(*preset));
        ASSERT_TRUE(back);
        // Equality is checked in both directions because it is not symmetric. If a photo preset
        // came back as a plain GBPrintPreset, this line would still pass, and only the next one
        // would fail.
        EXPECT_TRUE(back->isEqual(*preset));
        EXPECT_TRUE(preset->isEqual(*back));
        EXPECT_EQ(back->categoryName(), preset->categoryName());
        EXPECT_EQ(back->hash(), preset->hash());
        // Copying through the base class must keep the subclass too, or the copy would report
        // another category.
        const auto copy = preset->copy();
        EXPECT_EQ(copy->categoryName(), preset->categoryName());
        EXPECT_TRUE(copy->isEqual(*preset));
    }
}

// The receiver accepts presets of its own class or of one derived from it. Mixed derives from
// everyday, so everyday equals mixed but not the other way round, and photo and everyday are
// unrelated. Swapping receiver and argument can therefore change the result.
TEST(GBPrintPreset, EqualityAcceptsTheReceiversClassOrASubclass)
{
    const QVariantMap settings { { "media", "plain-paper" } };
    const auto general = GBPrintPreset::presetNamed("Plain", settings);
    const auto everyday = GBPrintPreset::everydayCategoryPresetNamed("Plain", settings);
    const auto mixed = GBPrintPreset::mixedCategoryPresetNamed("Plain", settings);
    const auto photo = GBPrintPreset::photoCategoryPresetNamed("Plain", settings);
    EXPECT_TRUE(general->isEqual(*mixed));
    EXPECT_TRUE(everyday->isEqual(*mixed));
    EXPECT_FALSE(mixed->isEqual(*everyday));
    EXPECT_FALSE(photo->isEqual(*everyday));
    // Same class and name but no settings, so the settings alone make the two unequal.
    EXPECT_FALSE(everyday->isEqual(*GBPrintPreset::everydayCategoryPresetNamed("Plain", {})));
    EXPECT_TRUE(general->description().contains("name = Plain, settings = {")) << general->description().toStdString();
}
