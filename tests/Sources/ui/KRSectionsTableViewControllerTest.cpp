/*
 * Puts a controller built from section objects on screen and checks what its table shows: which
 * cells, how they are styled, how tall things are, and what can be selected. The table asks the
 * controller, the controller asks the sections in its list, and a recording builder installed as
 * the default notes how cells were styled. Sections keep ready-made cells, so the tests compare
 * cell pointers to prove that a cell was reused and not rebuilt. A section's delegate is set while
 * the controller is shown and cleared afterwards, and later tests rely on that order. The switch
 * and disclosure rows are covered at the end, one inside a controller, the other on its own.
 */
#include "UIFixture.h"

#include "Sources/ui/KRDisclosureTableViewSectionElement.h"
#include "Sources/ui/KRElementsTableViewSection.h"
#include "Sources/ui/KRSectionsTableViewController.h"
#include "Sources/ui/KRSwitchTableViewSectionElement.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "tests/support/ui/InputSynthesis.h"

#include <QtCore/QCoreApplication>

using platform::ui::IndexPath;
using platform::ui::TableView;
using platform::ui::TableViewCell;

namespace {

// Answers distinct heights and records how each cell was styled, with its place in a grouped section.
class RecordingBuilder : public MPUIBuilder
{
public:
    // The place comes from the row count that the table's data source reports, so three rows give
    // top, middle and bottom. The one-row case is tested first, because its row 0 would otherwise
    // be called top.
    void setupCell(TableViewCell *cell, TableView *table, const IndexPath &path) override
    {
        const int rows = table->dataSource()->numberOfRowsInSection(table, path.section);
        const char *position = rows == 1 ? "single"
            : path.row == 0              ? "top"
            : path.row == rows - 1       ? "bottom"
                                         : "middle";
        // Keyed by section and row, so styling the same place twice overwrites the entry: the map
        // tells the last styling, not how often it happened.
        setups[{ path.section, path.row }] = QString::fromLatin1(position);
        exclusive[{ path.section, path.row }] = cell->contentView()->isExclusiveTouch();
    }
    // The three heights differ from each other and from the literal heights the tests put in a
    // section's hooks, so a result of 99, 77 or 66 shows that the builder answered.
    qreal heightForRowAtIndexPath(const IndexPath &, TableView *) override { return 99; }
    qreal headerHeightForSection(int, TableView *) override { return 77; }
    qreal footerHeightForSection(int, TableView *) override { return 66; }

    std::map<std::pair<int, int>, QString> setups;
    std::map<std::pair<int, int>, bool> exclusive;
};

// A section of ready-made cells whose hooks answer what a test sets.
class TestSection : public KRTableViewSection
{
public:
    // Labels the cells with the name and their index, so "a" with three rows gives a0, a1 and a2.
    // With no rows the section still gets an empty list.
    explicit TestSection(int rows = 0, const QString &name = QStringLiteral("row"))
    {
        QList<TableViewCell *> list;
        for (int i = 0; i < rows; ++i) {
            auto *cell = new TableViewCell;
            cell->textLabel()->setText(name + QString::number(i));
            list.append(cell);
        }
        setCells(list);
    }
    using KRTableViewSection::notifyDelegateDidInsertRowsAtIndexes;
    using KRTableViewSection::notifyDelegateDidReloadRowsAtIndexes;
    using KRTableViewSection::notifyDelegateNeedsReload;

    // An unset optional falls back to the base class. The test is on the optional and not on its
    // value, so a height of 0 counts as a real answer.
    qreal heightForHeaderInTableView(TableView *table, qint64 index) override
    {
        return headerHeight ? *headerHeight : KRTableViewSection::heightForHeaderInTableView(table, index);
    }
    qreal heightForFooterInTableView(TableView *table, qint64 index) override
    {
        return footerHeight ? *footerHeight : KRTableViewSection::heightForFooterInTableView(table, index);
    }
    qreal cellHeightForRowIndex(quint64 row, TableView *table) override
    {
        return rowHeight ? *rowHeight : KRTableViewSection::cellHeightForRowIndex(row, table);
    }
    // Selection is allowed unless the row is listed, so a new section refuses nothing.
    bool canSelectCellatIndex(quint64 row, TableView *) override { return !unselectable.count(row); }
    platform::ui::View *headerView() override { return ownHeader; }

    std::optional<qreal> headerHeight, footerHeight, rowHeight;
    std::set<quint64> unselectable;
    // Does not own the view, and reads as null once the view is destroyed.
    QPointer<platform::ui::View> ownHeader;
};

class TestController : public KRSectionsTableViewController
{
public:
    explicit TestController(int style)
        : KRSectionsTableViewController(style)
    { }
    // Read afresh at each call, so a test may assign a new list and query a height at once,
    // without reloading the table.
    QList<std::shared_ptr<KRTableViewSection>> sections() const override { return list; }
    // Notes the row before the base class acts on it, so the record holds even though the base
    // class may drop the selection straight away.
    void didSelectRowAtIndexPath(TableView *table, const IndexPath &path) override
    {
        selected.push_back(path.row);
        KRSectionsTableViewController::didSelectRowAtIndexPath(table, path);
    }
    QList<std::shared_ptr<KRTableViewSection>> list;
    std::vector<int> selected;
};

class KRSectionsTableViewControllerTest : public KRUITest
{
protected:
    // The builder has to be the default before show() lays out a table, because the styling is
    // recorded while the cells are being set up.
    void SetUp() override
    {
        KRUITest::SetUp();
        MPUIManager::sharedManager().setDefaultUIBuilder(builder);
    }
    // The list is filled before the controller becomes the root, so the table finds its sections
    // on the first load. The window is laid out before the table, and after both the cells exist
    // and can be compared.
    std::shared_ptr<TestController> show(QList<std::shared_ptr<KRTableViewSection>> sections, int style = 1)
    {
        auto controller = std::make_shared<TestController>(style);
        controller->list = std::move(sections);
        window->setRootViewController(controller);
        window->layoutIfNeeded();
        controller->tableView()->layoutIfNeeded();
        return controller;
    }
    // A new fixture object is made for each test, so the recorded maps start empty.
    std::shared_ptr<RecordingBuilder> builder = std::make_shared<RecordingBuilder>();
};

} // namespace

TEST_F(KRSectionsTableViewControllerTest, CellsComeFromTheirSectionsStyledWithTheirGroupedPositions)
{
    auto first = std::make_shared<TestSection>(3, "a");
    auto second = std::make_shared<TestSection>(1, "b");
    auto controller = show({ first, second });
    TableView *table = controller->tableView();
    ASSERT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(table->numberOfRowsInSection(0), 3);
    const std::map<std::pair<int, int>, QString> expected { { { 0, 0 }, "top" }, { { 0, 1 }, "middle" },
        { { 0, 2 }, "bottom" }, { { 1, 0 }, "single" } };
    // Comparing the whole map catches a cell styled at an unexpected place as well as a missing
    // one.
    EXPECT_EQ(builder->setups, expected);
    // The flag was read inside setupCell, so this proves that the content view was already
    // exclusive when the builder got the cell, not merely later on.
    for (const auto &[path, exclusive] : builder->exclusive)
        EXPECT_TRUE(exclusive) << path.first << "," << path.second;
    EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath::forRow(1, 0)), first->cells()[1]);
    // Row 3 is one past the end of three cells; the section answers null instead of reading beyond
    // its list.
    EXPECT_EQ(first->cellForRowIndex(3, table), nullptr);
}

TEST_F(KRSectionsTableViewControllerTest, HeaderFooterAndRowHeightRules)
{
    // An empty table is enough here: it supplies the default heights, and the cases below query
    // the controller directly, without a layout in between.
    auto controller = show({});
    TableView *table = controller->tableView();
    const qreal defaultHeader = table->sectionHeaderHeight();
    const qreal defaultFooter = table->sectionFooterHeight();
    platform::ui::View header;
    // The rule behind the cases: with neither a title nor a view the height is 0, whatever the
    // hook says, so 25 becomes 0. Otherwise an unset hook, or one equal to the table's default,
    // leaves the height to the builder, and another value is used as it is, 0 included. A null
    // title means no title, while an empty one still counts, so it keeps its 12.
    struct Case
    {
        const char *name;
        QString title;
        bool ownView;
        std::optional<qreal> hook; // nullopt: the table's default
        qreal expected;
    } cases[] = {
        { "nothing to show", QString(), false, 25, 0 },
        { "title, default", "T", false, std::nullopt, 77 },
        { "title, hook equal to the default", "T", false, defaultHeader, 77 },
        { "title, zero", "T", false, 0, 0 },
        { "title, own", "T", false, 12, 12 },
        { "empty title counts", "", false, 12, 12 },
        { "view only", QString(), true, 31, 31 },
    };
    for (const Case &c : cases) {
        auto section = std::make_shared<TestSection>(1);
        section->setTitle(c.title);
        section->setFooterTitle(c.title);
        section->ownHeader = c.ownView ? &header : nullptr;
        section->headerHeight = c.hook;
        // The footer's default is its own; an equal answer leaves it to the builder too.
        section->footerHeight = c.hook && *c.hook == defaultHeader ? std::optional<qreal>(defaultFooter) : c.hook;
        controller->list = { section };
        EXPECT_EQ(controller->heightForHeaderInSection(table, 0), c.expected) << c.name;
        // The section supplies a view for the header alone, so in the view case the footer has no
        // title and no view and stays 0, despite its hook of 31. Where the builder gave 77 for the
        // header it gives 66 for the footer; other heights are the same for both.
        const qreal footer = c.ownView ? 0 : (c.expected == 77 ? 66 : c.expected);
        EXPECT_EQ(controller->heightForFooterInSection(table, 0), footer) << c.name;
    }
    // Rows follow the same rule but need no title: unset, or equal to the table's row height,
    // gives the builder's 99, while 0 and 50 pass through.
    for (auto [hook, expected] : { std::pair<std::optional<qreal>, qreal> { std::nullopt, 99 },
             { table->rowHeight(), 99 }, { 0, 0 }, { 50, 50 } }) {
        auto section = std::make_shared<TestSection>(1);
        section->rowHeight = hook;
        controller->list = { section };
        EXPECT_EQ(controller->heightForRowAtIndexPath(table, IndexPath::forRow(0, 0)), expected);
    }
}

TEST_F(KRSectionsTableViewControllerTest, RowsTheSectionRefusesAreNeverSelectedAndOthersAreDeselectedAtOnce)
{
    auto section = std::make_shared<TestSection>(2);
    section->unselectable = { 1 };
    auto controller = show({ section }, 0);
    TableView *table = controller->tableView();
    for (int row : { 0, 1 }) {
        // The row's rectangle is in the table's coordinates and the tap is sent to the window, so
        // the centre has to be converted first.
        const QRectF rect = table->rectForRowAtIndexPath(IndexPath::forRow(row, 0));
        testsupport::tap(*window, table->convertPointToView(rect.center(), window.get()));
        settle();
    }
    // The record shows that row 0 really went through selection. The missing selected row alone
    // could not tell a deselection from a tap that hit nothing.
    EXPECT_EQ(controller->selected, std::vector<int> { 0 });
    EXPECT_FALSE(table->indexPathForSelectedRow());
}

TEST_F(KRSectionsTableViewControllerTest, SectionsReportOnlyWhileTheScreenIsShown)
{
    auto section = std::make_shared<TestSection>(1);
    auto controller = show({ section });
    TableView *table = controller->tableView();
    // Being shown made the controller the section's delegate; the row notifications below reach
    // the table through it.
    EXPECT_EQ(section->delegate(), controller.get());

    // A row added while shown is inserted; a reload shows the section's same cell again.
    QPointer<TableViewCell> kept = section->cells()[0];
    // The cells change first and the table is told afterwards, so the section already counts two
    // rows when the insertion of index 1 is handled. The kept cell is in both lists and must
    // survive the exchange.
    section->setCells({ kept.data(), new TableViewCell });
    section->notifyDelegateDidInsertRowsAtIndexes({ 1 });
    section->notifyDelegateDidReloadRowsAtIndexes({ 0 });
    settle();
    table->layoutIfNeeded();
    // Runs pending deletions now, so a cell that the reload had scheduled for deletion would
    // already be gone and the kept pointer would be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(table->numberOfRowsInSection(0), 2);
    ASSERT_TRUE(kept);
    EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath::forRow(0, 0)), kept.data());

    // The appearance calls are made by hand while the controller stays the window's root, so the
    // table is still there to be compared.
    controller->viewWillDisappear(false);
    controller->viewDidDisappear(false);
    EXPECT_EQ(section->delegate(), nullptr);
    section->setCells({ kept.data() });
    section->notifyDelegateNeedsReload();
    // The section now has one cell, but with no delegate its request goes nowhere and the table
    // keeps its earlier count of two.
    EXPECT_EQ(table->numberOfRowsInSection(0), 2);

    // Cells outlive the table that showed them, and go with their section.
    window->setRootViewController(nullptr);
    // The controller's list also holds the section, so the controller has to go before
    // section.reset() can drop the last reference and take the cell with it.
    controller.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(kept);
    section.reset();
    EXPECT_FALSE(kept);

    // A controller destroyed while shown leaves no section pointing at it.
    auto survivor = std::make_shared<TestSection>(1);
    {
        // Leaves its scope without any disappearance call, so clearing the delegate falls to the
        // controller's destruction. The section is held outside the block and outlives it.
        TestController shown(1);
        shown.list = { survivor };
        shown.viewWillAppear(false);
        EXPECT_EQ(survivor->delegate(), &shown);
    }
    EXPECT_EQ(survivor->delegate(), nullptr);
}

namespace {

// Keeps the reported states in order, so a test sees both how many reports came and what they
// said.
class SwitchDelegate : public KRSwitchTableViewSectionElementDelegate
{
public:
    void switchTableViewSectionElementDidChangeState(KRSwitchTableViewSectionElement *, bool state) override
    {
        states.push_back(state);
    }
    std::vector<bool> states;
};

// Returns whatever list the test fills in, so the rows are the elements in that order.
class ElementsSection : public KRElementsTableViewSection
{
public:
    QList<std::shared_ptr<KRTableViewSectionElement>> elements() const override { return list; }
    QList<std::shared_ptr<KRTableViewSectionElement>> list;
};

} // namespace

TEST_F(KRSectionsTableViewControllerTest, SwitchRowIsOperatedByItsSwitchAlone)
{
    using Idiom = platform::Device::UserInterfaceIdiom;
    for (Idiom idiom : { Idiom::Phone, Idiom::Pad }) {
        // Set before the element is made, because the kind of switch it gets depends on the idiom.
        platform::Device::current().setUserInterfaceIdiom(idiom);
        auto element = std::make_shared<KRSwitchTableViewSectionElement>();
        auto section = std::make_shared<ElementsSection>();
        auto plain = std::make_shared<KRTableViewSectionElement>();
        plain->setCell(new TableViewCell);
        section->list = { plain, element };
        SwitchDelegate delegate;
        element->setDelegate(&delegate);
        element->setTitle(QStringLiteral("Photos"));
        // A null title is ignored, so the element keeps the one it had.
        element->setTitle(QString());
        EXPECT_EQ(element->title(), "Photos");
        auto controller = show({ section });
        TableView *table = controller->tableView();
        EXPECT_EQ(section->numberOfRows(), 2u);
        // No path in the answer means that the row may not be selected. The plain row of the same
        // section is accepted, which shows that the refusal comes from the switch element and not
        // from its section.
        EXPECT_EQ(controller->willSelectRowAtIndexPath(table, IndexPath::forRow(1, 0)), std::nullopt);
        EXPECT_TRUE(controller->willSelectRowAtIndexPath(table, IndexPath::forRow(0, 0)));

        MPSwitchControlCell *cell = element->switchControlCell();
        EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath::forRow(1, 0)), cell);
        EXPECT_EQ(cell->selectionStyle(), TableViewCell::SelectionStyle::None);
        platform::ui::Control *control = cell->switchControlView();
        EXPECT_EQ(cell->accessoryView(), control);
        // The pad gets the drawn switcher and the phone another kind of control; the taps below
        // must work with either.
        EXPECT_EQ(qobject_cast<MPSwitcher *>(control) != nullptr, idiom == Idiom::Pad);
        // A user's tap on the switch.
        const QPointF centre = control->convertPointToView(control->bounds().center(), window.get());
        testsupport::tap(*window, centre);
        settle();
        testsupport::tap(*window, centre);
        settle();
        // The switch starts off, so two taps report true and then false. Exactly two entries also
        // rule out a tap being reported twice.
        EXPECT_EQ(delegate.states, (std::vector<bool> { true, false })) << int(idiom);
        // The delegate was declared after the element and so dies before it at the end of the
        // pass; it is detached first so that the element holds no pointer to it.
        element->setDelegate(nullptr);
        window->setRootViewController(nullptr);
    }
}

TEST_F(KRSectionsTableViewControllerTest, DisclosureRowTurnsItsTriangleAndTitle)
{
    KRDisclosureTableViewSectionElement element;
    EXPECT_EQ(element.name(), "DisclosureTableViewSectionElementName");
    KRDisclosureTableViewCell *cell = element.disclosureCell();
    // The element answers with its one cell even when no table is given.
    EXPECT_EQ(element.cellInTableView(nullptr), cell);
    EXPECT_EQ(cell->textLabel()->text(), "More options");
    auto *triangle = qobject_cast<platform::ui::ImageView *>(cell->accessoryView());
    ASSERT_NE(triangle, nullptr);
    EXPECT_FALSE(triangle->image().isNull());
    element.setDisclosed(true, true);
    settle();
    EXPECT_TRUE(element.isDisclosed());
    EXPECT_EQ(cell->textLabel()->text(), "Fewer options");
    // A half turn maps (1, 0) to (-1, 0); rounding to whole points removes the small error of the
    // rotation.
    EXPECT_EQ(cell->accessoryView()->transform().map(QPointF(1, 0)).toPoint(), QPoint(-1, 0));
    // The row is already disclosed, so asking again starts no animation, even though one is
    // requested.
    element.setDisclosed(true, true);
    EXPECT_EQ(platform::ui::Animation::runningCount(), 0);

    // Built with one title, the cell shows it in both states and tells them apart by the triangle
    // alone, which is unturned when closed.
    KRDisclosureTableViewCell single(QStringLiteral("Options"));
    for (bool disclosed : { false, true }) {
        single.setDisclosed(disclosed);
        EXPECT_EQ(single.textLabel()->text(), "Options");
        EXPECT_EQ(single.accessoryView()->transform().isIdentity(), !disclosed);
    }
}

namespace {

// Shows its title, footer and row only while switched on, as a section following a sign-in does.
class SwitchingStateSection : public KRTableViewSection
{
public:
    SwitchingStateSection()
    {
        // Kept in a member as well, because cells() hides the row while off and the test still
        // needs its pointer.
        row = new TableViewCell;
        setCells({ row });
    }
    QString title() const override { return on ? QStringLiteral("On") : QString(); }
    QString footerTitle() const override { return on ? QStringLiteral("Footer") : QString(); }
    // Being off changes the answer and not the stored list, so the base class keeps the cell and
    // the same one returns when on again.
    QList<TableViewCell *> cells() const override
    {
        return on ? KRTableViewSection::cells() : QList<TableViewCell *> {};
    }
    bool on = true;
    TableViewCell *row = nullptr;
};

} // namespace

TEST_F(KRSectionsTableViewControllerTest, SectionsAnswerTitlesAndRowsFromTheirState)
{
    auto section = std::make_shared<SwitchingStateSection>();
    auto controller = show({ section });
    TableView *table = controller->tableView();
    // Going off and on again makes the last pass show that the row survives its absence from the
    // table.
    for (const bool on : { true, false, true }) {
        SCOPED_TRACE(on);
        section->on = on;
        table->reloadData();
        table->layoutIfNeeded();
        // The section's null title reaches the table as no title at all, not as an empty one.
        EXPECT_EQ(controller->titleForHeaderInSection(table, 0), on ? std::optional<QString>("On") : std::nullopt);
        EXPECT_EQ(controller->titleForFooterInSection(table, 0), on ? std::optional<QString>("Footer") : std::nullopt);
        EXPECT_EQ(table->numberOfRowsInSection(0), on ? 1 : 0);
        // The lookup goes through the overridden cells(), so while off row 0 is already past the
        // end and gives null.
        EXPECT_EQ(section->cellForRowIndex(0, table), on ? section->row : nullptr);
    }
    // Shown again, it is the same row.
    EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath::forRow(0, 0)), section->row);
}
