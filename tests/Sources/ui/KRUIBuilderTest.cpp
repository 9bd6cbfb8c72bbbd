/*
 * Checks the styling that the phone, tablet, column and grouped builders give to bars, buttons,
 * items, tables and cells. A test usually hands a bare view or item to a builder and compares the
 * images, insets, colours and frames it comes back with; styling one object with two builders in
 * turn shows what the second call replaces. Bar items are different, because the builder may
 * return a new item, and the result has to be used in place of the one passed in. Idiom,
 * orientation, version and default bar height are process-wide, so they are set before the objects
 * that read them are made.
 */
#include "UIFixture.h"

#include "Sources/ui/KRBarButton.h"
#include "Sources/ui/KRBarButtonItem.h"
#include "Sources/ui/KRButtonWithCustomView.h"
#include "Sources/ui/KRCellBackgroundView.h"
#include "Sources/ui/KRGroupedTableViewUIBuilder.h"
#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/KRViewWithLabel.h"
#include "Sources/ui/KRiPadColumnUIBuilder.h"
#include "Sources/ui/KRiPadGroupedTableViewUIBuilder.h"
#include "Sources/ui/KRiPadUIBuilder.h"
#include "Sources/ui/NavigationBarCustomHeight.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/TableView.h"

#include <functional>

using namespace platform::ui;

namespace {

// Rows refresh cells are recognised by their class name.
class KRRefreshCell : public TableViewCell
{
    Q_OBJECT
};

// Expected images come through the named image cache, so comparisons are by asset name and not by
// pixels written out here.
QImage builderImage(const char *name)
{
    return platform::NamedImageCache::imageNamed(QString::fromLatin1(name));
}

// UIBuilderSections of the given row counts, each with the title when one is given.
class UIBuilderSections : public TableViewDataSource
{
public:
    UIBuilderSections(QList<int> rows, QStringList titles = {})
        : m_rows(std::move(rows))
        , m_titles(std::move(titles))
    {
    }
    int numberOfSectionsInTableView(TableView *) override { return int(m_rows.size()); }
    // QList::value gives 0 for a section out of range, so an unknown section is simply empty.
    int numberOfRowsInSection(TableView *, int section) override { return m_rows.value(section); }
    TableViewCell *cellForRowAtIndexPath(TableView *, const IndexPath &) override { return new TableViewCell(); }
    std::optional<QString> titleForHeaderInSection(TableView *, int section) override
    {
        // A null title, or a section past the end of the list, means no title at all. An empty but
        // non-null string would still be returned as a title.
        if (section >= m_titles.size() || m_titles[section].isNull())
            return std::nullopt;
        return m_titles[section];
    }

private:
    QList<int> m_rows;
    QStringList m_titles;
};

class KRUIBuilderStylingTest : public KRUITest
{
protected:
    // Changes the current device, which is separate from the choice of builder: several tests use
    // KRiPadUIBuilder without calling this, and it is needed where the device itself is asked.
    void useTablet() { platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Pad); }
};

} // namespace

TEST_F(KRUIBuilderStylingTest, PalettesPerIdiom)
{
    KRUIBuilder phone;
    KRiPadUIBuilder tablet;
    KRiPadColumnUIBuilder column;
    struct Row
    {
        const char *hook;
        // Wraps a pointer to a member of KRUIBuilder. It is called through a base reference, so
        // the tablet and column colours are seen only if the hooks are virtual.
        std::function<QColor(KRUIBuilder &)> colour;
        QColor phone, tablet;
    };
    const Row rows[] = {
        { "lightBlueText", &KRUIBuilder::lightBlueTextColor, QColor(59, 148, 214), QColor(59, 148, 214) },
        { "blueText", &KRUIBuilder::blueTextColor, QColor(129, 149, 172), QColor(129, 149, 172) },
        { "blurredWhiteText", &KRUIBuilder::blurredWhiteTextColor, QColor(237, 237, 237), QColor(250, 250, 250) },
        { "separator", &KRUIBuilder::separatorColor, QColor(95, 95, 95), QColor(220, 220, 220) },
        { "labelTextDefault", &KRUIBuilder::labelTextDefaultColor, Qt::black, Qt::black },
        { "lightGreyText", &KRUIBuilder::lightGreyTextColor, QColor(170, 170, 170), QColor(170, 170, 170) },
        { "greyText", &KRUIBuilder::greyTextColor, QColor(95, 95, 95), QColor(95, 95, 95) },
        { "lightGreyBackground", &KRUIBuilder::lightGreyBackgroundColor, QColor(234, 235, 237), QColor(228, 228, 228) },
        { "darkGreyBackground", &KRUIBuilder::darkGreyBackgroundColor, QColor(74, 74, 74), QColor(74, 74, 74) },
        { "greyBackground", &KRUIBuilder::greyBackgroundColor, QColor(162, 163, 164), QColor(162, 163, 164) },
        { "blueBackground", &KRUIBuilder::blueBackgroundColor, QColor(0, 152, 210), QColor(0, 152, 210) },
        { "linkText", &KRUIBuilder::linkTextColor, QColor(0, 152, 210), QColor(0, 152, 210) },
    };
    for (const Row &row : rows) {
        EXPECT_EQ(row.colour(phone), row.phone) << row.hook;
        EXPECT_EQ(row.colour(tablet), row.tablet) << row.hook;
        // The column builder is held to the tablet values throughout, so a colour changed for
        // tablets has to hold for columns too.
        EXPECT_EQ(row.colour(column), row.tablet) << row.hook;
    }
    EXPECT_EQ(column.borderColor(), QColor(211, 211, 211));
    EXPECT_EQ(column.backgroundCellColor(), QColor(250, 250, 250));
    EXPECT_EQ(Font::pointSize(phone.barButtonItemFont()), 12);
    EXPECT_EQ(Font::pointSize(tablet.barButtonItemFont()), 13);
}

TEST_F(KRUIBuilderStylingTest, TheGroupedBuilderHasATabletTwin)
{
    // The caller names the phone class, and the argument decides what is made: 1 gives the tablet
    // class, 0 the named class itself.
    EXPECT_TRUE(KRUIBuilder::initForDeviceIdiom<KRGroupedTableViewUIBuilder>(1)->inherits(
        "KRiPadGroupedTableViewUIBuilder"));
    // Compares the exact class name, because inherits() would also accept a subclass.
    EXPECT_STREQ(KRUIBuilder::initForDeviceIdiom<KRGroupedTableViewUIBuilder>(0)->metaObject()->className(),
                 "KRGroupedTableViewUIBuilder");
}

TEST_F(KRUIBuilderStylingTest, ViewsAndBarsTakeTheImagesOfTheirIdiom)
{
    KRUIBuilder phone;
    KRiPadUIBuilder tablet;
    ProgressView progress;
    NavigationBar bar;
    View holder;

    phone.setupProgressView(&progress);
    EXPECT_EQ(progress.progressImage().image, builderImage("printing-progressbar-fill"));
    EXPECT_EQ(progress.trackImage().image, builderImage("printing-progressbar-bg"));
    // The same view is styled again, so the insets checked next come from the tablet call: 5
    // points at either end stay unstretched.
    tablet.setupProgressView(&progress);
    EXPECT_EQ(progress.progressImage().capInsets, QMarginsF(5, 0, 5, 0));
    EXPECT_EQ(progress.trackImage().capInsets, QMarginsF(5, 0, 5, 0));

    phone.setupNavigationBar(&bar);
    EXPECT_EQ(bar.backgroundImage(NavigationBar::Default).image, builderImage("navigation-bar-normal"));
    EXPECT_EQ(bar.backgroundImage(NavigationBar::LandscapePhone).image, builderImage("navigation-bar-landscape"));
    EXPECT_EQ(bar.titleTextAttributes().textColor, QColor(Qt::black));
    // Replaces the default background of a bar the phone builder has already styled; the landscape
    // image is the same after both calls.
    tablet.setupNavigationBar(&bar);
    EXPECT_EQ(bar.backgroundImage(NavigationBar::Default).image, builderImage("Nav_toolbar"));
    EXPECT_EQ(bar.backgroundImage(NavigationBar::LandscapePhone).image, builderImage("navigation-bar-landscape"));

    phone.setupHolderView(&holder);
    EXPECT_EQ(holder.backgroundColor(), QColor(250, 250, 250));
    tablet.setupHolderView(&holder);
    EXPECT_EQ(holder.backgroundColor(), QColor(Qt::white));
}

TEST_F(KRUIBuilderStylingTest, NavigationBarsAreTallerOnTablets)
{
    // The default height is static and install changes it, so it is kept here and restored at the
    // end for other tests.
    const qreal saved = NavigationBar::defaultHeight();
    NavigationBar bar(QRectF(0, 0, 500, 10));
    NavigationBarCustomHeight::install();
    // The bar answers with its own width of 500 and the installed height; its current height of 10
    // plays no part.
    EXPECT_EQ(bar.sizeThatFits(QSizeF()), QSizeF(500, 44));
    useTablet();
    // Installed again after the idiom changed, which raises the height from 44 to 46.
    NavigationBarCustomHeight::install();
    EXPECT_EQ(bar.sizeThatFits(QSizeF()), QSizeF(500, 46));
    NavigationBar::setDefaultHeight(saved);
}

TEST_F(KRUIBuilderStylingTest, ButtonStylesTakeTheirImagesAndInsets)
{
    // The second member is the colour as spelt in the image names, where grey is "gray".
    const std::pair<int, const char *> styles[] = {
        { KRUIBuilder::ButtonStyleBlue, "blue" }, { KRUIBuilder::ButtonStyleRed, "red" }, { KRUIBuilder::ButtonStyleGrey, "gray" }
    };
    KRUIBuilder phone;
    KRiPadUIBuilder tablet;
    for (const auto &[style, colour] : styles) {
        Button button;
        phone.setupButton(&button, style);
        // For the grey style this gives "Button_gray_", completed below by "normal", "disabled" or
        // "pressed".
        const QString prefix = QStringLiteral("Button_%1_").arg(QLatin1String(colour));
        EXPECT_EQ(button.backgroundImageForState(Control::Normal).image, platform::NamedImageCache::imageNamed(prefix + "normal"));
        EXPECT_EQ(button.backgroundImageForState(Control::Disabled).image,
                  platform::NamedImageCache::imageNamed(prefix + "disabled"));
        EXPECT_EQ(button.backgroundImageForState(Control::Highlighted).image,
                  platform::NamedImageCache::imageNamed(prefix + "pressed"));
        // Two null images compare equal, so the comparisons above would also pass with the asset
        // absent; this makes sure there is an image.
        EXPECT_FALSE(button.backgroundImageForState(Control::Normal).isNull()) << colour;
        EXPECT_EQ(button.contentEdgeInsets(), EdgeInsets(11, 6, 11, 6));
        // Restyles the button the phone builder has just set up, so its insets must be replaced
        // and not added to.
        tablet.setupButton(&button, style);
        EXPECT_EQ(button.contentEdgeInsets(), EdgeInsets(8, 0, 8, 0));
        EXPECT_EQ(Font::pointSize(button.titleLabel()->font()), 18);
    }
    // Any other style clears the images; a plain set-up is the grey one.
    Button button;
    // Grey goes first so that there are images to clear; a fresh button would have none anyway.
    phone.setupButton(&button, KRUIBuilder::ButtonStyleGrey);
    phone.setupButton(&button, KRUIBuilder::ButtonStyleNone);
    EXPECT_TRUE(button.backgroundImageForState(Control::Normal).isNull());
    phone.setupButton(&button);
    EXPECT_EQ(button.backgroundImageForState(Control::Normal).image, builderImage("Button_gray_normal"));
}

TEST_F(KRUIBuilderStylingTest, PhoneItemsFollowTheStatusBarAndTabletItemsDoNot)
{
    KRUIBuilder phone;
    // Set before any item is made and left in place for the tablet part: the phone items then
    // report metrics 1, while the tablet item reports 0.
    Application::shared().setStatusBarOrientation(3);
    auto item = std::dynamic_pointer_cast<KRBarButtonItem>(
        phone.setupNavigationBarButtonItem(std::make_shared<BarButtonItem>("Edit", BarButtonItem::Style::Bordered)));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->barMetrics(), 1);
    auto back = std::dynamic_pointer_cast<KRBarButtonItem>(phone.backNavigationBarButtonItemWithTarget({}));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->barMetrics(), 1);
    // Negative x moves the item left, toward the bar's edge; an item set up for the right side
    // gets +9 instead.
    EXPECT_EQ(back->positionAdjustment(), QPointF(-9, 0));
    EXPECT_EQ(back->image(), builderImage("Back_arrow_new"));

    useTablet();
    KRiPadUIBuilder tablet;
    auto tabletBack = std::dynamic_pointer_cast<KRBarButtonItem>(tablet.backNavigationBarButtonItemWithTarget({}));
    ASSERT_TRUE(tabletBack);
    EXPECT_TRUE(tabletBack->inherits("KRiPadBackBarButtonItem"));
    EXPECT_EQ(tabletBack->barMetrics(), 0);
    EXPECT_EQ(tabletBack->positionAdjustment(), QPointF(0, 0));
}

TEST_F(KRUIBuilderStylingTest, PhoneItemsBecomeTheApplicationsOwn)
{
    KRUIBuilder phone;
    int taps = 0;
    // Both items that are triggered share this counter, so it reads 1 after the first and 2 after
    // the second.
    auto countTap = [&](BarButtonItem *) { ++taps; };

    // Done and other styles take their colours and images under both metrics.
    auto done = std::dynamic_pointer_cast<KRBarButtonItem>(phone.setupNavigationBarButtonItem(
        std::make_shared<BarButtonItem>("Save", BarButtonItem::Style::Done, countTap), KRUIBuilder::PositionRight));
    ASSERT_TRUE(done);
    EXPECT_EQ(done->title(), "Save");
    EXPECT_EQ(done->positionAdjustment(), QPointF(9, 0));
    EXPECT_EQ(done->titleTextColorForState(Control::Normal), QColor(59, 148, 214));
    for (int metrics : { 0, 1 })
        EXPECT_EQ(done->backgroundImageForState(Control::Highlighted, metrics), builderImage("Nav_button_blue_pressed"));
    // The action was given to the item passed in, yet it is the returned item that is triggered,
    // so the builder has to carry the action over.
    done->trigger();
    EXPECT_EQ(taps, 1);

    auto plain = std::dynamic_pointer_cast<KRBarButtonItem>(
        phone.setupNavigationBarButtonItem(std::make_shared<BarButtonItem>("Edit", BarButtonItem::Style::Plain)));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->backgroundImageForState(Control::Disabled, 1), builderImage("Nav_button_grey_disabled"));

    // An item with only a custom view hosts that view and keeps its action.
    auto *custom = new View(QRectF(0, 0, 20, 20));
    auto original = std::make_shared<BarButtonItem>(custom);
    original->setAction(countTap);
    auto hosted = std::dynamic_pointer_cast<KRBarButtonItem>(phone.setupNavigationBarButtonItem(original));
    ASSERT_TRUE(hosted);
    auto *host = qobject_cast<KRButtonWithCustomView *>(hosted->button());
    ASSERT_TRUE(host);
    // The very same view is hosted, not a copy.
    EXPECT_EQ(host->customView(), custom);
    hosted->trigger();
    EXPECT_EQ(taps, 2);

    // Items that are already the application's own come back as they are.
    EXPECT_EQ(phone.setupNavigationBarButtonItem(done), done);
}

TEST_F(KRUIBuilderStylingTest, TabletItemsPickAButtonStyleFromWhatTheyShow)
{
    useTablet();
    KRiPadUIBuilder tablet;
    // With neither title, image nor custom view there is nothing to style, and the item comes back
    // unchanged.
    auto empty = std::make_shared<BarButtonItem>(QString(), BarButtonItem::Style::Plain);
    EXPECT_EQ(tablet.setupNavigationBarButtonItem(empty), empty);

    struct Case
    {
        std::shared_ptr<BarButtonItem> item;
        const char *image; // the normal background, or none
    };
    // Colours run against the phone's here: Done is grey on a tablet and blue on a phone, while a
    // bordered title is blue. An item showing only an image gets no background.
    const Case cases[] = {
        { std::make_shared<BarButtonItem>("Done", BarButtonItem::Style::Done), "Button_gray_normal" },
        { std::make_shared<BarButtonItem>("Edit", BarButtonItem::Style::Bordered), "Button_blue_normal" },
        { std::make_shared<BarButtonItem>(builderImage("Check"), BarButtonItem::Style::Plain), nullptr },
    };
    for (const Case &c : cases) {
        auto item = std::dynamic_pointer_cast<KRBarButtonItem>(tablet.setupNavigationBarButtonItem(c.item));
        ASSERT_TRUE(item);
        EXPECT_TRUE(item->inherits("KRiPadBarButtonItem"));
        EXPECT_EQ(item->positionAdjustment(), QPointF(0, 0));
        if (c.image)
            EXPECT_EQ(item->backgroundImageForState(Control::Normal, 0), builderImage(c.image));
        else
            EXPECT_TRUE(item->backgroundImageForState(Control::Normal, 0).isNull());
        // Tablet items carry backgrounds under metrics 0 only, unlike phone items, which are
        // styled under both.
        EXPECT_TRUE(item->backgroundImageForState(Control::Normal, 1).isNull());
    }
}

TEST_F(KRUIBuilderStylingTest, PlainTablesGetTintedHeadersOnlyForTitles)
{
    KRUIBuilder phone;
    // The second section has a null title, so one source covers both the titled and the untitled
    // case. It is declared before the tables and so outlives them.
    UIBuilderSections titled({ 1, 1 }, { QStringLiteral("Nearby"), QString() });
    TableView plain(QRectF(0, 0, 320, 400), TableView::Style::Plain);
    plain.setDataSource(&titled);
    // The builder hands over a new view, which the test owns from here.
    std::unique_ptr<View> header(phone.headerForSection(0, &plain));
    auto *withLabel = qobject_cast<KRViewWithLabel *>(header.get());
    ASSERT_TRUE(withLabel);
    EXPECT_EQ(withLabel->textLabel()->text(), "Nearby");
    EXPECT_EQ(withLabel->textLabel()->textColor(), QColor(Qt::white));
    EXPECT_NEAR(withLabel->backgroundColor().alphaF(), 0.85, 0.01);
    // Height and view are asked for in separate calls and have to agree.
    EXPECT_EQ(phone.headerHeightForSection(0, &plain), header->frame().height());
    EXPECT_GT(header->frame().height(), 0);
    EXPECT_EQ(phone.headerForSection(1, &plain), nullptr);
    EXPECT_EQ(phone.headerHeightForSection(1, &plain), 0);

    TableView grouped(QRectF(0, 0, 320, 400), TableView::Style::Grouped);
    grouped.setDataSource(&titled);
    grouped.setSectionHeaderHeight(22);
    // For grouped tables the builder supplies no view and leaves the header to the table; the
    // height is then the table's own 22, or 0 where there is no title.
    EXPECT_EQ(phone.headerForSection(0, &grouped), nullptr);
    EXPECT_EQ(phone.headerHeightForSection(0, &grouped), 22);
    EXPECT_EQ(phone.headerHeightForSection(1, &grouped), 0);
}

TEST_F(KRUIBuilderStylingTest, TablesMadeAfterTheFirstBuilderDrawSeparatorsEdgeToEdge)
{
    // Not used by name again, but needed: constructing a builder is what makes tables created
    // later start with empty separator insets. Moved below the loop, it would come too late.
    KRUIBuilder phone;
    for (auto style : { TableView::Style::Plain, TableView::Style::Grouped }) {
        TableView table(QRectF(0, 0, 320, 400), style);
        EXPECT_EQ(table.separatorInset(), EdgeInsets());
    }
}

TEST_F(KRUIBuilderStylingTest, ColumnRowsDrawTheirOwnBands)
{
    KRiPadColumnUIBuilder column;
    UIBuilderSections rows({ 3 });
    TableView table(QRectF(0, 0, 320, 400));
    table.setDataSource(&rows);
    column.setupTableView(&table);
    // The first row is one point higher than the next, 52 against 51, and its background is built
    // differently as well, as checked below.
    EXPECT_EQ(column.heightForRowAtIndexPath({ 0, 0 }, &table), 52);
    EXPECT_EQ(column.heightForRowAtIndexPath({ 0, 1 }, &table), 51);

    TableViewCell first, second;
    // Set before setupCell, which reads it and puts an arrow image view in place of the standard
    // indicator.
    first.setAccessoryType(TableViewCell::AccessoryType::DisclosureIndicator);
    column.setupCell(&first, &table, { 0, 0 });
    column.setupCell(&second, &table, { 0, 1 });
    // The first row's band view sits in a holder; the others are the band view itself.
    ASSERT_TRUE(first.backgroundView());
    // The cast fails on the plain holder, which is the point: only the rows after the first have
    // the band view directly as their background.
    EXPECT_FALSE(qobject_cast<KRCellBackgroundView *>(first.backgroundView()));
    auto *band = qobject_cast<KRCellBackgroundView *>(second.backgroundView());
    ASSERT_TRUE(band);
    // Rows draw a single line, 1 high, along the bottom.
    EXPECT_EQ(band->borderWidth(), EdgeInsets(0, 0, 0, 1));
    auto *selected = qobject_cast<KRCellBackgroundView *>(second.selectedBackgroundView());
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->color(), QColor(49, 149, 212));
    auto *arrow = qobject_cast<ImageView *>(first.accessoryView());
    ASSERT_TRUE(arrow);
    EXPECT_EQ(arrow->image().image, builderImage("list-menu-arrow-normal"));

    // The class name comes from the meta-object, so the class needs Q_OBJECT and the .moc include.
    // Such a cell turns transparent and gets no band view.
    KRRefreshCell refresh;
    column.setupCell(&refresh, &table, { 0, 1 });
    EXPECT_EQ(refresh.backgroundColor(), QColor(Qt::transparent));
    EXPECT_FALSE(refresh.backgroundView());

    TableViewCell unselectable;
    // The style has to be None before setupCell runs, as that is when the selected background is
    // decided.
    unselectable.setSelectionStyle(TableViewCell::SelectionStyle::None);
    column.setupCell(&unselectable, &table, { 0, 2 });
    EXPECT_FALSE(qobject_cast<KRCellBackgroundView *>(unselectable.selectedBackgroundView()));
}

#include "KRUIBuilderTest.moc"

// The builder moves phone items toward the bar's edges from where the system's bar places them;
// on either system the styled items end 7 points inside the bar, never beyond its edge.
TEST_F(KRUIBuilderStylingTest, PhoneBarItemsEndInsideTheBarOnEitherSystem)
{
    const QString savedVersion = platform::Device::current().systemVersion();
    for (const char *version : { "6.1", "17.0" }) {
        SCOPED_TRACE(version);
        // Set before the builder, bar and items exist, so that they are all made under the same
        // version.
        platform::Device::current().setSystemVersion(QString::fromLatin1(version));
        KRUIBuilder phone;
        NavigationBar bar(QRectF(0, 0, 375, 44));
        NavigationItem item(QStringLiteral("Home"));
        // An image item on the right and a title item on the left cover both edges and both kinds
        // of content.
        auto right = std::dynamic_pointer_cast<KRBarButtonItem>(phone.setupNavigationBarButtonItem(
            std::make_shared<BarButtonItem>(builderImage("Gear_icon"), BarButtonItem::Style::Bordered),
            KRUIBuilder::PositionRight));
        auto left = std::dynamic_pointer_cast<KRBarButtonItem>(phone.setupNavigationBarButtonItem(
            std::make_shared<BarButtonItem>("Edit", BarButtonItem::Style::Bordered), KRUIBuilder::PositionLeft));
        ASSERT_TRUE(right && left);
        item.setRightBarButtonItem(right);
        item.setLeftBarButtonItem(left);
        bar.pushNavigationItem(&item, false);
        // The buttons have usable frames only after the bar has laid out its item.
        bar.layoutIfNeeded();

        // Gives the button's visible background in bar coordinates. The rectangle comes back in
        // the button's own coordinates and is moved by the frame's origin: with a frame at x 320
        // and a background ending at 48, the right edge is 368.
        const auto drawnInBar = [&](KRBarButton *button) {
            const QRectF frame = button->frame();
            return button->backgroundRectForBounds(button->bounds()).translated(frame.topLeft());
        };
        KRBarButton *gear = right->button();
        KRBarButton *edit = left->button();
        ASSERT_TRUE(gear && edit);
        // The translation above is only right when the button sits directly in the bar.
        EXPECT_EQ(gear->superview(), &bar);
        // The drawn background is measured, not the frame, because the frame may reach further
        // than what is seen.
        EXPECT_EQ(drawnInBar(gear).right(), 375 - 7);
        EXPECT_EQ(drawnInBar(edit).left(), 7);
        const QRectF gearContent = gear->contentRectForBounds(gear->bounds()).translated(gear->frame().topLeft());
        // The content is held to a looser limit than the background: it may enter the last 7
        // points but not pass the bar's edge.
        EXPECT_LE(gearContent.right(), 375);
        // The navigation item is declared after the bar and so is destroyed first; emptying the
        // bar keeps it from holding a pointer to an item that is gone.
        bar.setItems({});
    }
    platform::Device::current().setSystemVersion(savedVersion);
}
