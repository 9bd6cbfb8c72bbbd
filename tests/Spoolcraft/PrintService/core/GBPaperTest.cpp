/*
 * Checks the table of generic papers, the geometry and attributes of single papers, and their
 * archive form. Papers come from the shared default description manager, either looked up by name
 * or made with a geometry of the caller's choice. A printable rectangle is given as left, top,
 * width and height on the sheet, and the margins are what remains around it. A borderless twin has
 * the size and attributes of its bordered paper, but its rectangle covers the sheet. Sizes are in
 * points, so letter is 612 by 792.
 */
#include "GBPaper.h"
#include "GBPaperDescriptionManager.h"

#include <gtest/gtest.h>

namespace {

// A missing name records a failure and hands back an empty paper, so the calling test goes on and
// reports its other differences instead of dereferencing nothing.
GBPaper generic(const QString &name)
{
    const auto paper = GBPaperDescriptionManager::defaultManager().genericPaperNamed(name);
    EXPECT_TRUE(paper) << name.toStdString();
    return paper.value_or(GBPaper());
}

// The tolerance lets fractional values such as 595.44 differ in their last bits. A failure is
// reported at these lines, so callers that loop need a trace to tell which row it belongs to.
void expectRect(const QRectF &actual, const QRectF &expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9);
}

// One expected line of the generic table, describing the bordered paper; the expectations for its
// twin are derived from it.
struct GenericRow
{
    const char *name;
    QSizeF size;
    QRectF pageRect;
    // True when the table must also hold a paper of this name with "-borderless" appended, false
    // when it must not.
    bool twin;
    QStringList types;
    QStringList sources;
};

} // namespace

TEST(GBPaper, GenericTableHoldsTwelveSizesAndNineBorderlessTwins)
{
    const QStringList all { "photo-paper", "plain-paper" };
    const QStringList photo { "photo-paper" };
    const QStringList main { "main-tray" };
    const QStringList trays { "photo-tray", "main-tray" };
    // The order inside the type and source lists matters, since they are compared as lists: trays
    // puts the photo tray before the main tray.
    const GenericRow rows[] = {
        { "na-letter", { 612, 792 }, { 18, 9, 576, 747 }, true, all, main },
        { "iso-a4", { 595.44, 841.68 }, { 9.72, 9, 576, 796.68 }, true, all, main },
        { "iso-a3", { 841.68, 1190.88 }, { 14.4, 9, 812.88, 1145.16 }, false, all, main },
        { "superb", { 936, 1368 }, { 14.4, 9, 907.2, 1323 }, false, all, main },
        { "b", { 792, 1224 }, { 14.4, 9, 763.2, 1179 }, false, all, main },
        { "na-legal", { 612, 1008 }, { 18, 9, 576, 963 }, true, all, main },
        { "photo-4x6-10x15", { 288, 432 }, { 9, 9, 270, 414 }, true, photo, trays },
        { "na-4x6-index", { 288, 432 }, { 9, 9, 270, 387 }, true, photo, trays },
        { "iso-a6-w-tab", { 297.36, 419.76 }, { 9, 9, 279.36, 401.76 }, true, all, trays },
        { "photo-5x7-13x18", { 360, 504 }, { 9, 9, 342, 459 }, true, photo, trays },
        { "photo-l-35x5", { 252, 360 }, { 9, 9, 234, 342 }, true, photo, trays },
        { "panorama-4x12-10x30", { 288, 864 }, { 9, 9, 270, 819 }, true, photo, trays },
    };
    const auto &papers = GBPaperDescriptionManager::defaultManager().genericPapers();
    // Twelve rows plus the nine marked as having a twin give 21. A new generic paper changes this
    // number as well as the rows.
    EXPECT_EQ(papers.size(), 21);
    for (const GenericRow &row : rows) {
        SCOPED_TRACE(row.name);
        const GBPaper paper = generic(row.name);
        EXPECT_NEAR(paper.size().width(), row.size.width(), 1e-9);
        EXPECT_NEAR(paper.size().height(), row.size.height(), 1e-9);
        expectRect(paper.pageRect(), row.pageRect);
        EXPECT_EQ(paper.attributes().value("supportedPaperTypes").toStringList(), row.types);
        EXPECT_EQ(paper.attributes().value("supportedPaperSources").toStringList(), row.sources);
        EXPECT_FALSE(paper.isBorderless());
        const QString twinName = QString(row.name) + "-borderless";
        // Checked in both directions, so an unexpected twin of iso-a3, superb or b fails as well.
        EXPECT_EQ(papers.contains(twinName), row.twin);
        if (row.twin) {
            // A lookup of a missing name gives an empty paper, so the checks below fail without
            // crashing.
            const GBPaper twin = papers.value(twinName);
            EXPECT_TRUE(twin.isBorderless());
            EXPECT_EQ(twin.size(), paper.size());
            EXPECT_EQ(twin.pageRect(), QRectF(QPointF(0, 0), paper.size()));
            EXPECT_EQ(twin.attributes(), paper.attributes());
        }
    }
}

TEST(GBPaper, BorderlessTwinOfA4CoversTheWholeSheet)
{
    const GBPaper twin = generic("iso-a4-borderless");
    EXPECT_NEAR(twin.size().width(), 595.44, 1e-9);
    EXPECT_NEAR(twin.size().height(), 841.68, 1e-9);
    expectRect(twin.pageRect(), { 0, 0, 595.44, 841.68 });
    EXPECT_EQ(twin.attributes(), generic("iso-a4").attributes());
    // One sum covers the four margins, as the rectangle above already fixes each edge at the
    // border of the sheet.
    EXPECT_DOUBLE_EQ(twin.topMargin() + twin.leftMargin() + twin.rightMargin() + twin.bottomMargin(), 0);
    // A twin has no twin of its own, which keeps the suffix from being added twice.
    EXPECT_FALSE(GBPaperDescriptionManager::borderlessPaperForPaper(twin));
}

TEST(GBPaper, MarginsComeFromThePrintableRectangle)
{
    struct Case
    {
        const char *name;
        // Right and bottom are computed from the sheet. For letter, right is 612 - 18 - 576 = 18
        // and bottom is 792 - 9 - 747 = 36. The index card has the sheet size of the 4x6 photo
        // paper, but its shorter rectangle leaves 432 - 9 - 387 = 36 at the bottom instead of 9.
        double top, left, right, bottom;
    } cases[] = {
        { "na-letter", 9, 18, 18, 36 },
        { "photo-4x6-10x15", 9, 9, 9, 9 },
        { "na-4x6-index", 9, 9, 9, 36 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const GBPaper paper = generic(c.name);
        EXPECT_NEAR(paper.topMargin(), c.top, 1e-9);
        EXPECT_NEAR(paper.leftMargin(), c.left, 1e-9);
        EXPECT_NEAR(paper.rightMargin(), c.right, 1e-9);
        EXPECT_NEAR(paper.bottomMargin(), c.bottom, 1e-9);
    }
}

TEST(GBPaper, MadePapersTakeTheAttributesOfTheGenericPaperOfTheirName)
{
    const auto &manager = GBPaperDescriptionManager::defaultManager();
    // The generic table has no iso-a5, so the paper is made with the given geometry and without
    // attributes.
    const GBPaper a5 = manager.makePaperWithName("iso-a5", { 419.53, 595.28 }, { 9, 9, 401.53, 577.28 });
    EXPECT_TRUE(a5.attributes().isEmpty());
    const GBPaper unnamed = manager.makePaperWithName(QString(), { 100, 100 }, { 0, 0, 100, 100 });
    EXPECT_TRUE(unnamed.attributes().isEmpty());

    // The name brings in the generic attributes, while the rectangle stays the caller's: 12-point
    // margins instead of the generic 18 and 9.
    const GBPaper letter = manager.makePaperWithName("na-letter", { 612, 792 }, { 12, 12, 588, 768 });
    EXPECT_EQ(
        letter.attributes().value("supportedPaperTypes").toStringList(), QStringList({ "photo-paper", "plain-paper" }));
    EXPECT_EQ(letter.attributes().value("supportedPaperSources").toStringList(), QStringList { "main-tray" });
    EXPECT_EQ(letter.pageRect(), QRectF(12, 12, 588, 768));
}

TEST(GBPaper, AttributesOfARowFollowTheListsItsOperationsName)
{
    // The last two strings name the lists to use for paper types and paper sources. The tests
    // below change them one at a time to show that each fills its own key.
    GBPaperSizeDescription row { "x", { 1, 1 }, { 0, 0, 1, 1 }, false, "supportedPlainMedia", "supportedPhotoTray" };
    EXPECT_EQ(GBPaperDescriptionManager::paperAttributesForDescription(row),
        (QVariantMap { { "supportedPaperTypes", QStringList { "plain-paper" } },
            { "supportedPaperSources", QStringList { "photo-tray" } } }));
    // An operation that names no known list leaves out its own key and does not disturb the other
    // one.
    row.paperTypesOperation = "noSuchList";
    EXPECT_EQ(GBPaperDescriptionManager::paperAttributesForDescription(row),
        (QVariantMap { { "supportedPaperSources", QStringList { "photo-tray" } } }));
    // Now neither key can be filled, and the result is absent rather than an empty map.
    row.paperSourcesOperation.clear();
    EXPECT_FALSE(GBPaperDescriptionManager::paperAttributesForDescription(row));
    EXPECT_TRUE(GBPaperDescriptionManager::papersForDescription(nullptr).isEmpty());
    // The row still gives a paper although it has no attributes left, and just one, because its
    // twin flag is false.
    EXPECT_EQ(GBPaperDescriptionManager::papersForDescription(&row).size(), 1);
}

TEST(GBPaper, EqualityComparesEveryFieldExactly)
{
    const GBPaper letter = generic("na-letter");
    const GBPaper same("na-letter", letter.size(), letter.pageRect(), letter.attributes());
    EXPECT_EQ(letter, same);
    EXPECT_EQ(letter.hash(), same.hash());

    // Each line below changes one field: the rectangle's height, the sheet's height, the
    // attributes and the name.
    EXPECT_NE(letter, GBPaper("na-letter", letter.size(), { 18, 9, 576, 740 }, letter.attributes()));
    // A difference of a ten-millionth of a point is enough to make two papers unequal.
    EXPECT_NE(letter, GBPaper("na-letter", { 612, 792.0000001 }, letter.pageRect(), letter.attributes()));
    EXPECT_NE(letter, GBPaper("na-letter", letter.size(), letter.pageRect()));
    EXPECT_NE(letter, GBPaper("iso-a4", letter.size(), letter.pageRect(), letter.attributes()));
}

TEST(GBPaper, BorderlessNames)
{
    EXPECT_EQ(GBPaper::borderlessPaperNameForName("na-letter"), "na-letter-borderless");
    EXPECT_TRUE(GBPaper::isBorderlessPaperName("na-letter-borderless"));
    // The word has to stand at the end of the name; elsewhere in it, it does not count.
    EXPECT_FALSE(GBPaper::isBorderlessPaperName("borderless-letter"));
}

TEST(GBPaper, ArchiveRoundTripAndDamagedArchive)
{
    const GBPaper a4 = generic("iso-a4");
    const auto back
        = platform::KeyedUnarchiver::unarchiveObjectOfClass<GBPaper>(platform::KeyedArchiver::archivedData(a4));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, a4);

    // A paper whose values have the wrong types reads as a paper without name, geometry or attributes.
    struct Damaged : platform::Coding
    {
        // Taking the archive name of the real class makes the unarchiver read these values as a
        // paper.
        QString archiveClassName() const override { return "GBPaper"; }
        void encodeWithCoder(platform::KeyedArchiver &coder) const override
        {
            // The keys are the real ones but the kinds are wrong: a number as name, text as size,
            // three numbers as rectangle and a list as attributes.
            coder.encodeValue(12, "paper-name");
            coder.encodeValue("wide", "paper-size");
            coder.encodeValue(QVariantList { 1, 2, 3 }, "paper-pageRect");
            coder.encodeValue(QStringList { "x" }, "paper-attributes");
        }
    };
    const auto damaged
        = platform::KeyedUnarchiver::unarchiveObjectOfClass<GBPaper>(platform::KeyedArchiver::archivedData(Damaged()));
    // Bad values do not make the reading fail as a whole: a paper still comes back.
    ASSERT_TRUE(damaged);
    // The number 12 is dropped, not turned into the text "12".
    EXPECT_TRUE(damaged->name().isNull());
    EXPECT_EQ(damaged->size(), QSizeF(0, 0));
    EXPECT_EQ(damaged->pageRect(), QRectF(0, 0, 0, 0));
    EXPECT_TRUE(damaged->attributes().isEmpty());
}

TEST(GBPaper, DescriptionShowsGeometryInBraces)
{
    const QString text = generic("na-letter").description();
    // The address differs from run to run, so just its prefix is compared.
    EXPECT_TRUE(text.startsWith("<GBPaper: 0x"));
    // Whole numbers appear without decimals, and the rectangle is written as an origin pair
    // followed by a size pair.
    EXPECT_TRUE(text.contains("\n{\n\tname: na-letter,\n\tsize: {612, 792},\n\tpage rect: {{18, 9}, {576, 747}},\n"
                              "\tattributes: "))
        << text.toStdString();
    EXPECT_EQ(generic("na-letter").humanReadableName(), "Letter");
}
