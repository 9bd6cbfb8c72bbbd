/*
 * Checks the builders that style table cells, section headers and buttons for phone and tablet. A
 * Sections object supplies row counts and titles to a real TableView; a test then passes a cell or
 * a section to a builder and compares the images, colours, fonts and heights that result. The
 * image of a grouped row depends on its place in the section, so the row counts given to Sections
 * decide what is expected. Two settings outlive a single builder: the cloud account query, which
 * TearDown() clears, and the device idiom, which the tablet font test switches.
 */
#include "UIFixture.h"

#include "Sources/ui/KRAddEmailAccountBuilder.h"
#include "Sources/ui/KRApplicationSettingsUIBuilder.h"
#include "Sources/ui/KRGroupedTableViewUIBuilder.h"
#include "Sources/ui/KRHomeScreenUIBuilder.h"
#include "Sources/ui/KRJobHistoryInfoUIBuilder.h"
#include "Sources/ui/KRViewWithLabel.h"
#include "Sources/ui/KRiPadGroupedTableViewUIBuilder.h"
#include "Sources/ui/KRiPadSuggestionUIBuilder.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

using namespace platform::ui;

namespace {

QImage named(const QString &name)
{
    return platform::NamedImageCache::imageNamed(name);
}

QImage shownImage(View *view)
{
    // The cast gives null for a missing view as well as for a view of another kind, and both lead
    // to a null image.
    auto *imageView = qobject_cast<ImageView *>(view);
    return imageView ? imageView->image().image : QImage();
}

// Sections of the given row counts; a null title means the data source gives none.
class Sections : public TableViewDataSource
{
public:
    Sections(QList<int> rows, QStringList titles = {})
        : m_rows(std::move(rows))
        , m_titles(std::move(titles))
    {
    }
    int numberOfSectionsInTableView(TableView *) override { return int(m_rows.size()); }
    // value() answers 0 for a section outside the list instead of failing.
    int numberOfRowsInSection(TableView *, int section) override { return m_rows.value(section); }
    // The tests style cells they create themselves, so a plain cell is enough to satisfy the
    // table.
    TableViewCell *cellForRowAtIndexPath(TableView *, const IndexPath &) override { return new TableViewCell(); }
    std::optional<QString> titleForHeaderInSection(TableView *, int section) override
    {
        // Null and empty strings differ here: QString() means no title, while QStringLiteral("")
        // is a title without characters, which the provider list check relies on. Sections beyond
        // the title list have none either.
        if (section >= m_titles.size() || m_titles[section].isNull())
            return std::nullopt;
        return m_titles[section];
    }

private:
    QList<int> m_rows;
    QStringList m_titles;
};

class KRFeatureUIBuildersTest : public KRUITest
{
protected:
    // The query is static and would carry over into later tests, so it is emptied after each one.
    void TearDown() override
    {
        KRApplicationSettingsUIBuilder::setCloudAccountAuthorizedQuery({});
        KRUITest::TearDown();
    }
    void useTablet() { platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Pad); }
};

} // namespace

TEST_F(KRFeatureUIBuildersTest, GroupedRowsTakeTheImagesOfTheirPosition)
{
    const struct
    {
        int rows;
        QStringList positions;
    } cases[] = {
        { 1, { "single" } },
        { 2, { "top", "bottom" } },
        { 3, { "top", "middle", "bottom" } },
        { 4, { "top", "middle", "middle", "bottom" } },
    };
    KRGroupedTableViewUIBuilder phone;
    KRiPadGroupedTableViewUIBuilder tablet;
    // The casts give both pointers one type, without which the braced list could not be deduced.
    for (MPUIBuilder *builder : { static_cast<MPUIBuilder *>(&phone), static_cast<MPUIBuilder *>(&tablet) }) {
        for (const auto &c : cases) {
            // Section 0 is empty and the tested rows are in section 1, so a builder that counted
            // the wrong section would choose the wrong image.
            Sections rows({ 0, c.rows });
            TableView table(QRectF(0, 0, 320, 400), TableView::Style::Grouped);
            table.setDataSource(&rows);
            for (int row = 0; row < c.rows; ++row) {
                TableViewCell cell(TableViewCell::Style::Value1);
                builder->setupCell(&cell, &table, { 1, row });
                // Row 2 of 4, for example, is a middle row and gives
                // "grouped-list-menu-middle-item-bg-", completed by "normal" or "pressed".
                const QString prefix = QStringLiteral("grouped-list-menu-%1-item-bg-").arg(c.positions[row]);
                EXPECT_EQ(shownImage(cell.backgroundView()), named(prefix + "normal")) << c.rows << " rows, row " << row;
                EXPECT_EQ(shownImage(cell.selectedBackgroundView()), named(prefix + "pressed"));
                // Two null images compare equal, so without this check a missing image would let
                // the comparison above pass.
                EXPECT_FALSE(named(prefix + "normal").isNull());
            }
        }
    }
}

TEST_F(KRFeatureUIBuildersTest, GroupedCellsTakeTheirLabelColoursAndArrows)
{
    KRGroupedTableViewUIBuilder phone;
    Sections rows({ 2 });
    TableView table(QRectF(0, 0, 320, 400), TableView::Style::Grouped);
    table.setDataSource(&rows);

    TableViewCell plain(TableViewCell::Style::Value1);
    // The accessory type is an input: it has to be set before setupCell(), which turns it into an
    // image in the accessory view.
    plain.setAccessoryType(TableViewCell::AccessoryType::DisclosureIndicator);
    phone.setupCell(&plain, &table, { 0, 0 });
    EXPECT_EQ(plain.textLabel()->textColor(), QColor(Qt::black));
    EXPECT_EQ(plain.detailTextLabel()->textColor(), QColor(0, 152, 210));
    EXPECT_EQ(plain.detailTextLabel()->highlightedTextColor(), QColor(Qt::white));
    EXPECT_EQ(shownImage(plain.accessoryView()), named("Forward_arrow"));

    TableViewCell checked(TableViewCell::Style::Value1);
    // A checked row gets its own text colour in place of the black that the plain row received.
    checked.setAccessoryType(TableViewCell::AccessoryType::Checkmark);
    phone.setupCell(&checked, &table, { 0, 1 });
    EXPECT_EQ(checked.textLabel()->textColor(), QColor(129, 149, 172));

    // The tablet twin borrows the phone palette and uses its own arrows.
    KRiPadGroupedTableViewUIBuilder tablet;
    TableViewCell editing(TableViewCell::Style::Value1);
    editing.setAccessoryType(TableViewCell::AccessoryType::DisclosureIndicator);
    // The normal and the editing accessory have different types, so the two images show that each
    // follows its own type.
    editing.setEditingAccessoryType(TableViewCell::AccessoryType::Checkmark);
    tablet.setupCell(&editing, &table, { 0, 0 });
    EXPECT_EQ(editing.detailTextLabel()->textColor(), QColor(0, 152, 210));
    EXPECT_EQ(shownImage(editing.accessoryView()), named("list-menu-arrow-normal"));
    EXPECT_EQ(shownImage(editing.editingAccessoryView()), named("Checkmark"));

    // A builder that leaves fonts alone keeps the cell's own colours.
    KRJobHistoryInfoUIBuilder info;
    TableViewCell job(TableViewCell::Style::Value1);
    // Red is a marker that the builder must leave untouched, while it still colours the detail
    // label.
    job.textLabel()->setTextColor(Qt::red);
    info.setupCell(&job, &table, { 0, 0 });
    EXPECT_EQ(job.textLabel()->textColor(), QColor(Qt::red));
    EXPECT_EQ(job.detailTextLabel()->textColor(), QColor(170, 170, 170));
}

TEST_F(KRFeatureUIBuildersTest, SectionViewsOnlyForTitlesAndTheirHeights)
{
    // Section 0 has a title and section 1 a null one, so a single table covers both cases.
    Sections titled({ 1, 1 }, { QStringLiteral("Accounts"), QString() });
    TableView table(QRectF(0, 0, 320, 400), TableView::Style::Grouped);
    table.setDataSource(&titled);

    KRGroupedTableViewUIBuilder phone;
    // The caller owns the returned view, so it is held in a unique_ptr that deletes it at the end
    // of the test.
    std::unique_ptr<View> header(phone.headerForSection(0, &table));
    auto *withLabel = qobject_cast<KRViewWithLabel *>(header.get());
    ASSERT_TRUE(withLabel);
    EXPECT_EQ(withLabel->textLabel()->text(), "Accounts");
    EXPECT_EQ(withLabel->textInsets(), EdgeInsets(1, 0, 1, 0));
    // The reserved height is the view's own height plus 15, so a header 20 high would take 35.
    // Without a title the result is 0, with no 15 added.
    EXPECT_EQ(phone.headerHeightForSection(0, &table), header->frame().height() + 15);
    EXPECT_EQ(phone.headerForSection(1, &table), nullptr);
    EXPECT_EQ(phone.headerHeightForSection(1, &table), 0);
    EXPECT_EQ(phone.footerHeightForSection(0, &table), 0);

    KRiPadGroupedTableViewUIBuilder tablet;
    std::unique_ptr<View> tabletHeader(tablet.headerForSection(0, &table));
    ASSERT_TRUE(qobject_cast<KRViewWithLabel *>(tabletHeader.get()));
    // The tablet header has no insets, where the phone header keeps 1 at the top and the bottom.
    EXPECT_EQ(qobject_cast<KRViewWithLabel *>(tabletHeader.get())->textInsets(), EdgeInsets(0, 0, 0, 0));
    EXPECT_EQ(tablet.headerHeightForSection(1, &table), 0);

    // The mail provider list centres its header even for an empty title.
    Sections untitled({ 1 }, { QStringLiteral("") });
    table.setDataSource(&untitled);
    KRAddEmailAccountBuilder providers;
    std::unique_ptr<View> centred(providers.headerForSection(0, &table));
    ASSERT_TRUE(qobject_cast<KRViewWithLabel *>(centred.get()));
    EXPECT_EQ(qobject_cast<KRViewWithLabel *>(centred.get())->textLabel()->textAlignment(), TextAlignment::Center);
    // The table and its empty title are the same as for the provider list, so the differing result
    // comes from the builder: this one treats an empty title as none.
    EXPECT_EQ(phone.headerForSection(0, &table), nullptr);
}

TEST_F(KRFeatureUIBuildersTest, SettingsFollowTheCloudAccountAndCloseWithAnEmptySection)
{
    KRApplicationSettingsUIBuilder settings;
    Sections rows({ 1, 1, 1 });
    TableView table(QRectF(0, 0, 320, 400), TableView::Style::Grouped);
    table.setDataSource(&rows);
    // Section 2 is the last of three and collapses to 0, while section 1 keeps the row height of
    // 43.
    EXPECT_EQ(settings.heightForRowAtIndexPath({ 2, 0 }, &table), 0);
    EXPECT_EQ(settings.heightForRowAtIndexPath({ 1, 0 }, &table), 43);

    // Signed out, the account row is left to itself; signed in it is styled.
    TableViewCell account(TableViewCell::Style::Value1);
    settings.setupCell(&account, &table, { 0, 0 });
    EXPECT_FALSE(account.backgroundView());
    EXPECT_EQ(account.backgroundColor(), QColor(Qt::transparent));
    KRApplicationSettingsUIBuilder::setCloudAccountAuthorizedQuery([] { return true; });
    // The same cell is styled again, so the new background is due to the changed query alone.
    // Section 0 has one row, hence the "single" image.
    settings.setupCell(&account, &table, { 0, 0 });
    EXPECT_EQ(shownImage(account.backgroundView()), named("grouped-list-menu-single-item-bg-normal"));
    EXPECT_EQ(account.detailTextLabel()->textColor(), QColor(0, 152, 210));

    TableViewCell last;
    // The closing section gets no row background, yet its text is still set to size 20.
    settings.setupCell(&last, &table, { 2, 0 });
    EXPECT_FALSE(last.backgroundView());
    EXPECT_EQ(Font::pointSize(last.textLabel()->font()), 20);
    EXPECT_EQ(settings.footerViewTextInset(), 52);
}

TEST_F(KRFeatureUIBuildersTest, HomeScreenCellsByTheirSection)
{
    KRHomeScreenUIBuilder home;
    // One printer row, two ordinary rows and an empty section give one case for each kind of
    // background.
    Sections rows({ 1, 2, 0 });
    TableView table(QRectF(0, 0, 320, 400));
    table.setDataSource(&rows);

    TableViewCell printer;
    // The indicator is set beforehand so that the check below can show that setupCell() removes
    // it.
    printer.setAccessoryType(TableViewCell::AccessoryType::DisclosureIndicator);
    home.setupCell(&printer, &table, { 0, 0 });
    EXPECT_EQ(shownImage(printer.backgroundView()), named("Home_printer_cell"));
    EXPECT_EQ(printer.accessoryType(), TableViewCell::AccessoryType::None);

    // Both cells belong to section 1 and differ just in their row, so the top image must go to row
    // 0 alone.
    TableViewCell top, next;
    home.setupCell(&top, &table, { 1, 0 });
    home.setupCell(&next, &table, { 1, 1 });
    EXPECT_EQ(shownImage(top.backgroundView()), named("HomeScreenCellTop"));
    EXPECT_EQ(shownImage(next.backgroundView()), named("HomeScreenCell"));
    EXPECT_EQ(next.selectedBackgroundView()->backgroundColor(), QColor(0, 152, 210));

    // A section without rows keeps the default backgrounds.
    TableViewCell empty;
    // This path names a row that the section does not have, since its count is 0; the builder must
    // cope with that and add no background view.
    home.setupCell(&empty, &table, { 2, 0 });
    EXPECT_FALSE(empty.backgroundView());
    EXPECT_EQ(empty.backgroundColor(), QColor(Qt::transparent));
}

TEST_F(KRFeatureUIBuildersTest, TabletSuggestionScreensUseTheSystemFont)
{
    // The idiom is switched on the shared device, so it is in force before either builder is
    // created.
    useTablet();
    KRiPadSuggestionUIBuilder suggestion;
    // A second tablet builder serves as contrast: idiom and size are equal, so the different font
    // comes from the suggestion builder itself.
    KRiPadUIBuilder other;
    EXPECT_EQ(suggestion.defaultFontOfSize(15), Font::systemFont(15));
    EXPECT_EQ(other.defaultFontOfSize(15), Font::fontWithName(QStringLiteral("REDaruraveza-Regular"), 15));
    Button button;
    suggestion.setupButton(&button);
    // The expected font is taken from the same builder, which ties the button title to its bold
    // list font at size 18 instead of to a font name.
    EXPECT_EQ(button.titleLabel()->font(), suggestion.boldListFontOfSize(18));
    EXPECT_EQ(button.backgroundImageForState(Control::Normal).image, named("Button_gray_normal"));
}
