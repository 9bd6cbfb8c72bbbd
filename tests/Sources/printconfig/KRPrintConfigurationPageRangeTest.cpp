/*
 * Tests the tablet's page range group at three levels: whether it is offered, how the details
 * views of its single and multiple sub-tabs behave alone, and what a full run from opening to
 * closing stores. Ranges come in two forms. The print info holds a zero-based first page and a
 * count, so pages 3 to 7 are { 2, 5 }; the controls hold a one-based first page and the distance
 * to the last, so the same pages are { 3, 4 }. In the full run a sub-tab edits a copy, and closing
 * writes the current sub-tab's range to the print info given to showTablet.
 */
#include "PageRangeControlsFixture.h"
#include "TabletPrintConfigFixture.h"

#include "Sources/printconfig/KRPageRangeMultipleSelectionTouchControl.h"
#include "Sources/printconfig/KRPageRangeMultipleSelectionTypeControl.h"
#include "Sources/printconfig/KRPageRangeSingleSelectionTouchControl.h"
#include "Sources/printconfig/KRPageRangeSingleSelectionTypeControl.h"
#include "Sources/printconfig/KRPrintConfigurationPageRangeController.h"
#include "Sources/printconfig/KRPrintConfigurationPageRangeViewController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using namespace printconfigtest;

namespace {

// A details view can be tested alone through showDetails, which hands it the test's own print
// info, so an edit shows there at once. Through showTablet, openGroup and openDetails it works on
// a copy instead, and the test's print info changes when the group closes.
class TabletPageRangeTest : public TabletPrintConfigTest
{
protected:
    // An everyday document of ten pages on a Wi-Fi printer, with pages 3 to 7 chosen unless told otherwise.
    std::shared_ptr<GBPrintInfo> tenPages(bool pagesThreeToSeven = true, const QString &serial = "P1")
    {
        // Tests that call this in a loop pass a new serial each round, so that each round works
        // with its own printer.
        const auto made = settingsPrinter(serial, { "wifi" });
        manager.setCurrentPrinter(made);
        auto info = printInfoFor("everyday", made);
        info->setDocumentPageCount(10);
        // Without this call selectedPageRange still reads { 0, 10 }, but nothing is stored under
        // SelectedPageRangeKey. The test of closing the group depends on that difference.
        if (pagesThreeToSeven)
            info->selectPagesInRange({ 2, 5 });
        return info;
    }
    // The details view in the window at the size the tablet settings give it.
    template <typename T> std::shared_ptr<T> showDetails(const std::shared_ptr<GBPrintInfo> &info)
    {
        // The host is given the view and not its controller, so the caller must hold the returned
        // pointer for as long as it uses the details.
        auto details = std::make_shared<T>(info);
        host = std::make_shared<platform::ui::ViewController>();
        window->setRootViewController(host);
        // The positions the tests expect follow from this size: side margins of 90 leave 844 of
        // the 1024 points, and the controls' centre at 200 is half of 500 - 100. The frame is set
        // before the appearance calls and the last layout, so that the subviews have settled when
        // a test reads them.
        details->view()->setFrame(QRectF(0, 0, 1024, 500));
        details->viewWillAppear(false);
        host->view()->addSubview(details->view());
        details->viewDidAppear(false);
        details->view()->layoutIfNeeded();
        return details;
    }

    KRPrintConfigurationPageRangeController *group()
    {
        // Searches by type on each call, so a test that shows the tablet again gets the group of
        // the new root. The result is null when the root made no such group.
        for (const auto &child : root()->configurationControllers())
            if (auto *found = dynamic_cast<KRPrintConfigurationPageRangeController *>(child.get()))
                return found;
        return nullptr;
    }
    // Opens the group, then the sub-tab at the index (none for -1).
    void openGroup(int subTab)
    {
        tapView(mainItem("cPageRange"));
        // A failed ASSERT_TRUE returns from this helper alone, and the calling test runs on; the
        // macro also requires that the helper return void.
        ASSERT_TRUE(group() && group()->isPresented());
        if (subTab < 0)
            return;
        group()->toolbar()->selectItemAtIndex(quint64(subTab));
        flush();
    }
    KRPrintConfigurationPageRangeViewController *openDetails()
    {
        // Null when no details are open or when they belong to another kind of group, so tests
        // assert the result before using it.
        return dynamic_cast<KRPrintConfigurationPageRangeViewController *>(tablet->detailsViewController());
    }
    void tapDone() { tapView(root()->doneItem()->button()); }

    std::shared_ptr<platform::ui::ViewController> host;
};

TEST_F(TabletPageRangeTest, GroupIsOfferedForEverydayDocumentsOfSeveralPages)
{
    // Each refused row differs from the first row in one thing: the page count, the preset or the
    // printer. The limit lies between one page and two.
    const struct
    {
        const char *name;
        const char *category;
        quint64 pages;
        const char *printerKind;
        bool offered;
    } cases[] = {
        { "everyday, ten pages", "everyday", 10, "wifi", true },
        { "two pages", "everyday", 2, "wifi", true },
        { "one page", "everyday", 1, "wifi", false },
        { "no pages", "everyday", 0, "wifi", false },
        { "photo preset", "photo", 10, "wifi", false },
        { "print location", "everyday", 10, "msv", false },
        { "cloud service", "everyday", 10, "gbcp", false },
        { "no printer", "everyday", 10, "", true },
    };
    int serial = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = QStringLiteral("A%1").arg(++serial);
        // Stays null for the empty printer kind. The group is still offered then, since there is
        // no printer to rule it out.
        GBPrinter::Ptr made;
        if (QLatin1String(c.printerKind) == QLatin1String("gbcp")) {
            // Printing through the cloud service: the printer's current service is the cloud one.
            auto service
                = std::make_shared<printerstest::ReadyingPrintService>(GBPrintService::GBCPPrintServiceType, id);
            made = GBPrinter::printerWithPrintService(service);
            kinds.cloud << made->identifier();
        } else if (*c.printerKind) {
            made = settingsPrinter(id, { QString::fromLatin1(c.printerKind) });
        }
        auto info = GBPrintInfo::defaultPrintInfoForPresetCategory(QString::fromLatin1(c.category));
        info->setPrinter(made);
        info->setDocumentPageCount(c.pages);
        // The controller is created straight from the print info, without a root, so the result
        // depends on the values of the row alone.
        const auto pageRange = KRPrintConfigurationController::create<KRPrintConfigurationPageRangeController>(info);
        EXPECT_EQ(pageRange->isAvailable(), c.offered);
    }

    // The root makes the group through its slot and shows it after the layout group.
    showTablet(tenPages());
    EXPECT_EQ(itemTitles(),
        QStringList(
            { text("cCopies"), text("cColorAndQuality"), text("cPaper"), text("cLayout"), text("cPageRange") }));
    ASSERT_TRUE(group());
    QStringList subTabs;
    for (const auto &child : group()->configurationControllers())
        subTabs << qobject_cast<KRPrintSettingTabBarItemBase *>(child->tabBarItem())->titleLabel()->text();
    EXPECT_EQ(subTabs, QStringList({ text("cSingle"), text("cMultiple") }));
}

TEST_F(TabletPageRangeTest, DetailsKeepBothControlsInStepWithThePrintInfo)
{
    auto info = tenPages();
    auto details = showDetails<KRPrintConfigurationMultiplePageRangeViewController>(info);
    // The whole document in the controls' form: first page 1 and a distance of 9 to page 10. In
    // the print info the same choice is { 0, 10 }.
    EXPECT_EQ(details->maxRange(), (GBRange { 1, 9 }));
    EXPECT_EQ(details->selectedRange(), (GBRange { 3, 4 }));
    auto *touch = dynamic_cast<KRPageRangeMultipleSelectionTouchControl *>(details->touchPageSelectionControll());
    auto *type = dynamic_cast<KRPageRangeMultipleSelectionTypeControl *>(details->typePageSelectionControll());
    ASSERT_TRUE(touch && type);
    EXPECT_EQ(touch->selectedRange(), (GBRange { 3, 4 }));
    EXPECT_EQ(type->minimumTextField()->text(), "3");
    EXPECT_EQ(type->maximumTextField()->text(), "7");
    EXPECT_FALSE(type->isHidden());
    EXPECT_TRUE(details->allPagesLabel()->isHidden());

    // Pages 2 to 5, typed: the print info and the touch control follow.
    pagerangetest::typeInto(type->minimumTextField(), "2");
    pagerangetest::typeInto(type->maximumTextField(), "5");
    // Pages 2 to 5 are index 1 with a count of 4 in the print info, and page 2 with a distance of
    // 3 in the touch control.
    EXPECT_EQ(info->selectedPageRange(), (GBRange { 1, 4 }));
    EXPECT_EQ(touch->selectedRange(), (GBRange { 2, 3 }));
    EXPECT_NEAR(touch->minimumThumbnailImageView()->frame().center().x(), touch->xForValue(2), 1);
    EXPECT_NEAR(touch->maximumThumbnailImageView()->frame().center().x(), touch->xForValue(5), 1);

    // A double tap on the first thumbnail: the type control follows.
    touch->setMinValue(1);
    // Only the lower end moves. Pages 1 to 5 start at index 0 and count 5, and the upper field
    // keeps its 5.
    EXPECT_EQ(info->selectedPageRange(), (GBRange { 0, 5 }));
    EXPECT_EQ(type->minimumTextField()->text(), "1");
    EXPECT_EQ(type->maximumTextField()->text(), "5");

    // The type control sits over the touch control, the pair centred in the area above the bottom 100 points.
    const QRectF typeFrame = type->frame();
    const QRectF touchFrame = touch->frame();
    EXPECT_EQ(typeFrame.left(), 90);
    EXPECT_EQ(typeFrame.width(), 1024 - 180);
    EXPECT_EQ(touchFrame.left(), 90);
    EXPECT_EQ(typeFrame.bottom(), touchFrame.top());
    EXPECT_NEAR((typeFrame.top() + touchFrame.bottom()) / 2, 200, 0.5);
    EXPECT_EQ(type->contentInsets(), platform::ui::EdgeInsets(0, 0, 0, 20));
}

TEST_F(TabletPageRangeTest, AllPagesShowTheLabelAndTheThumbnailsAtTheEnds)
{
    auto info = tenPages(false);
    auto details = showDetails<KRPrintConfigurationMultiplePageRangeViewController>(info);
    auto *touch = dynamic_cast<KRPageRangeMultipleSelectionTouchControl *>(details->touchPageSelectionControll());
    KRPageRangeSelectionTypeControl *type = details->typePageSelectionControll();
    ASSERT_TRUE(touch && type);
    // With no range chosen the control takes the full one, which equals maxRange. In that state
    // the label stands in for the number fields.
    EXPECT_EQ(touch->selectedRange(), (GBRange { 1, 9 }));
    EXPECT_NEAR(touch->minimumThumbnailImageView()->frame().center().x(), touch->contentFrame().left(), 1);
    EXPECT_NEAR(touch->maximumThumbnailImageView()->frame().center().x(), touch->contentFrame().right(), 1);
    EXPECT_TRUE(type->isHidden());
    EXPECT_FALSE(details->allPagesLabel()->isHidden());
    EXPECT_EQ(details->allPagesLabel()->text(), text("cAllPages"));
    // The label borrows the type control's frame less its insets, so the type control has to be
    // laid out even while it is hidden.
    EXPECT_EQ(details->allPagesLabel()->frame(), platform::ui::insetRect(type->frame(), type->contentInsets()));

    // Any narrower choice brings the number fields back.
    touch->setMaxValue(9);
    // Pages 1 to 9 are one short of the full range, which is enough to swap the label for the
    // fields again.
    EXPECT_FALSE(type->isHidden());
    EXPECT_TRUE(details->allPagesLabel()->isHidden());
}

TEST_F(TabletPageRangeTest, SingleDetailsNarrowThePrintInfoToTheFirstPage)
{
    auto info = tenPages();
    auto details = showDetails<KRPrintConfigurationSinglePageRangeViewController>(info);
    // Showing the view is enough to change the print info: pages 3 to 7 become page 3 alone before
    // any input. A single page has a count of 1 here and a distance of 0 in the controls.
    EXPECT_EQ(info->selectedPageRange(), (GBRange { 2, 1 }));
    auto *touch = dynamic_cast<KRPageRangeSingleSelectionTouchControl *>(details->touchPageSelectionControll());
    auto *type = dynamic_cast<KRPageRangeSingleSelectionTypeControl *>(details->typePageSelectionControll());
    ASSERT_TRUE(touch && type);
    EXPECT_EQ(touch->selectedRange(), (GBRange { 3, 0 }));
    EXPECT_EQ(type->textField()->text(), "3");
    pagerangetest::typeInto(type->textField(), "10");
    // The last page is accepted: page 10 is index 9 in the print info and { 10, 0 } in the touch
    // control.
    EXPECT_EQ(info->selectedPageRange(), (GBRange { 9, 1 }));
    EXPECT_EQ(touch->selectedRange(), (GBRange { 10, 0 }));
}

TEST_F(TabletPageRangeTest, OnlyTheCurrentSubTabsRangeReachesThePrintInfoOnClose)
{
    enum Close { Done, OtherGroup };
    // The rows show whose copy is written back. After an edit to pages 2 to 5 in multiple, a
    // change to single ends on page 3, { 2, 1 }, because the edit stayed in the other copy. Single
    // followed by multiple ends on pages 3 to 7 for the same reason. Opening multiple without an
    // edit stores the full { 0, 10 } where no value was stored before.
    const struct
    {
        const char *name;
        bool pagesThreeToSeven;
        QList<int> subTabs; // 0 single, 1 multiple
        bool editMultiple; // pages 2 to 5
        Close close;
        std::optional<GBRange> stored; // none: the setting stays absent
    } cases[] = {
        { "closed before a sub-tab", true, {}, false, Done, GBRange { 2, 5 } },
        { "closed before a sub-tab, no range", false, {}, false, OtherGroup, std::nullopt },
        { "multiple, pages 2 to 5", true, { 1 }, true, Done, GBRange { 1, 4 } },
        { "multiple, every page", false, { 1 }, false, Done, GBRange { 0, 10 } },
        { "single narrows to the first page", true, { 0 }, false, OtherGroup, GBRange { 2, 1 } },
        { "single, then multiple", true, { 0, 1 }, false, Done, GBRange { 2, 5 } },
        { "multiple edited, then single", true, { 1, 0 }, true, Done, GBRange { 2, 1 } },
    };
    int serial = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto info = tenPages(c.pagesThreeToSeven, QStringLiteral("C%1").arg(++serial));
        showTablet(info);
        openGroup(-1);
        for (const int subTab : c.subTabs) {
            group()->toolbar()->selectItemAtIndex(quint64(subTab));
            flush();
            // Fetched again after each selection, because the single and the multiple sub-tab have
            // separate details.
            auto *details = openDetails();
            ASSERT_TRUE(details);
            if (subTab == 1 && c.editMultiple) {
                auto *type
                    = dynamic_cast<KRPageRangeMultipleSelectionTypeControl *>(details->typePageSelectionControll());
                ASSERT_TRUE(type);
                pagerangetest::typeInto(type->minimumTextField(), "2");
                pagerangetest::typeInto(type->maximumTextField(), "5");
            }
        }
        // Nothing reaches the print info while the group is open.
        EXPECT_EQ(info->selectedPageRange(), c.pagesThreeToSeven ? (GBRange { 2, 5 }) : (GBRange { 0, 10 }));
        // Both ways of leaving must store the same kind of result: the Done button, and opening
        // another group while this one is shown.
        if (c.close == Done)
            tapDone();
        else
            tapView(mainItem("cPaper"));
        EXPECT_FALSE(group()->isPresented());
        // The raw setting is read because selectedPageRange gives { 0, 10 } both for a stored full
        // range and for no range at all.
        const QVariant stored = info->valueForPrintSetting(GBPrintInfo::SelectedPageRangeKey);
        EXPECT_EQ(stored.isValid(), c.stored.has_value());
        if (c.stored) {
            EXPECT_EQ(info->selectedPageRange(), *c.stored);
        }
    }
}

TEST_F(TabletPageRangeTest, ANumberStillBeingTypedCountsWhenTheGroupCloses)
{
    auto info = tenPages();
    showTablet(info);
    openGroup(1);
    auto *details = openDetails();
    ASSERT_TRUE(details);
    auto *type = dynamic_cast<KRPageRangeMultipleSelectionTypeControl *>(details->typePageSelectionControll());
    ASSERT_TRUE(type);
    // The last argument leaves the field in editing, so the 4 has not been committed when Done is
    // tapped. Closing must end the edit before it stores the range: pages 3 to 4 are { 2, 2 },
    // while the old value would give { 2, 5 }.
    pagerangetest::typeInto(type->maximumTextField(), "4", false);
    ASSERT_TRUE(type->maximumTextField()->isEditing());
    tapDone();
    EXPECT_EQ(info->selectedPageRange(), (GBRange { 2, 2 }));
}

TEST_F(TabletPageRangeTest, ScreensAreReportedEachTimeAndSubTabsGetCopies)
{
    auto info = tenPages();
    showTablet(info);
    openGroup(1);
    auto *details = openDetails();
    ASSERT_TRUE(details);
    // Compares the pointers: the sub-tab has a print info of its own, with the same range in it.
    EXPECT_NE(details->printInfo(), info);
    EXPECT_EQ(details->printInfo()->selectedPageRange(), (GBRange { 2, 5 }));
    // Appearing again while open reports again and changes nothing.
    group()->appearAnimated(false);
    flush();
    // The same controller must still be open, as a new one would lose the user's edits.
    EXPECT_EQ(openDetails(), details);
    // The second appearance adds the group's screen once more, but not the screen of the sub-tab
    // that was already open.
    EXPECT_EQ(screensReported(),
        QStringList(
            { "screen /preview/page-range", "screen /preview/page-range/multiple", "screen /preview/page-range" }));

    // A new print info for the group reaches the sub-tabs and the open details as a copy.
    auto replacement = info->copyPrintInfo();
    // Pages 5 and 6, a range that differs from the earlier one, so the check below cannot pass on
    // the old copy.
    replacement->selectPagesInRange({ 4, 2 });
    group()->setPrintInfo(replacement);
    EXPECT_NE(details->printInfo(), replacement);
    EXPECT_EQ(details->printInfo()->selectedPageRange(), (GBRange { 4, 2 }));
}

} // namespace

namespace {

// Touches on the tablet window: the finger down is seen on the next tick, moves a frame apart.
class TabletPageRangeTouchTest : public TabletPageRangeTest
{
protected:
    void finger(platform::ui::Touch::Phase phase, const QPointF &point)
    {
        // Time moves on 17 units for each event, so a tap made of two events takes 34 and the two
        // taps of a double tap follow each other closely.
        advance(16);
        window->sendTouch(phase, point);
        advance(1);
    }
    static QPointF inWindow(const platform::ui::View *view)
    {
        // sendTouch takes points of the window, so the centre is converted from the view's own
        // coordinates. A thumbnail moves with the range, so the point has to be worked out again
        // after a change.
        return view->convertRectToView(view->bounds(), nullptr).center();
    }
};

} // namespace

TEST_F(TabletPageRangeTouchTest, ThumbnailsTakeTouchesWhileTheSubTabsAreShown)
{
    using Phase = platform::ui::Touch::Phase;
    auto info = tenPages();
    showTablet(info);
    openGroup(1);
    auto *details = openDetails();
    ASSERT_TRUE(details);
    auto *touch = dynamic_cast<KRPageRangeMultipleSelectionTouchControl *>(details->touchPageSelectionControll());
    ASSERT_TRUE(touch);
    // Used as the distance between neighbouring pages, which keeps the drag at two pages whatever
    // width the control has.
    const qreal step = touch->divisionOffset();

    // A drag of the last thumbnail two pages to the right.
    const QPointF start = inWindow(touch->maximumThumbnailImageView());
    finger(Phase::Began, start);
    // A short first move gets the drag going. Its 12 points must not add a page: the last page
    // goes from 7 to 9, which makes { 3, 6 }.
    finger(Phase::Moved, start + QPointF(12, 0));
    finger(Phase::Moved, start + QPointF(12 + 2 * step, 0));
    finger(Phase::Ended, start + QPointF(12 + 2 * step, 0));
    EXPECT_EQ(details->selectedRange(), (GBRange { 3, 6 }));
    EXPECT_TRUE(group()->isPresented());

    // A double tap on the first thumbnail reaches back to page 1.
    const QPointF first = inWindow(touch->minimumThumbnailImageView());
    for (int tap = 0; tap < 2; ++tap) {
        finger(Phase::Began, first);
        finger(Phase::Ended, first);
    }
    // The upper end keeps the 9 from the drag, so pages 1 to 9 have a distance of 8.
    EXPECT_EQ(details->selectedRange(), (GBRange { 1, 8 }));
    EXPECT_TRUE(group()->isPresented());
    EXPECT_EQ(openDetails(), details);

    tapDone();
    // Both gestures arrive together on closing: pages 1 to 9 are index 0 with a count of 9.
    EXPECT_EQ(info->selectedPageRange(), (GBRange { 0, 9 }));
}
