/*
 * Keeps two page-range controls and the print info in step, with the print info as the single
 * source of the selection. A change in either control is written to the print info, and update()
 * then reads it back and sets both controls, so neither talks to the other directly. The
 * subclasses create their pair of controls in viewDidLoad(), and each setter swaps the control,
 * hooks up its action and calls update(). Layout waits until both controls are there.
 */
#include "KRPrintConfigurationPageRangeViewController.h"

#include "KRPageRangeMultipleSelectionTouchControl.h"
#include "KRPageRangeMultipleSelectionTypeControl.h"
#include "KRPageRangeSelectionGeometry.h"
#include "KRPageRangeSingleSelectionTouchControl.h"
#include "KRPageRangeSingleSelectionTypeControl.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "platform/Bundle.h"
#include "platform/ui/Label.h"

using namespace platform::ui;
namespace pageRangeGeometry = KRPageRangeSelectionGeometry;

int KRPrintConfigurationPageRangeViewController::replaceControl(
    KRPageRangeSelectionControl *old, KRPageRangeSelectionControl *control, int oldTarget)
{
    // The old control is deleted here, so nobody may hold on to it after a swap. Its action is
    // removed first, using the id from the addTarget() call that hooked it up.
    if (old) {
        old->removeTarget(oldTarget);
        old->removeFromSuperview();
        delete old;
    }
    if (!control)
        return 0;
    view()->addSubview(control);
    // The cast holds because the action is only added to a range selection control. The returned
    // id has to be kept for the next swap.
    return control->addTarget(
        [this](Control *sender) { selectedRangeDidChange(static_cast<KRPageRangeSelectionControl *>(sender)); },
        Control::ValueChanged);
}

void KRPrintConfigurationPageRangeViewController::setTouchPageSelectionControll(
    KRPageRangeSelectionTouchControll *control)
{
    // Setting the same control again must stop here, as the swap would delete it and then add the
    // deleted object to the view.
    if (control == m_touchPageSelectionControll)
        return;
    KRPageRangeSelectionTouchControll *old = m_touchPageSelectionControll;
    // The member moves to the new control before the old one is deleted, so it does not point at a
    // deleted object during the swap.
    m_touchPageSelectionControll = control;
    m_touchTarget = replaceControl(old, control, m_touchTarget);
    update();
}

void KRPrintConfigurationPageRangeViewController::setTypePageSelectionControll(KRPageRangeSelectionTypeControl *control)
{
    if (control == m_typePageSelectionControll)
        return;
    KRPageRangeSelectionTypeControl *old = m_typePageSelectionControll;
    m_typePageSelectionControll = control;
    // Set before update() below, because the layout works with the insets.
    if (control)
        control->setContentInsets(EdgeInsets(0, 0, 0, 20));
    m_typeTarget = replaceControl(old, control, m_typeTarget);
    update();
}

GBRange KRPrintConfigurationPageRangeViewController::maxRange() const
{
    // A document of 10 pages gives location 1 and length 9, as the length is last minus first.
    return printInfo() ? pageRangeGeometry::maxControlRange(printInfo()->documentPageCount()) : GBRange {};
}

GBRange KRPrintConfigurationPageRangeViewController::selectedRange() const
{
    // Pages 3 to 5 are location 2 and length 3 in the print info, and location 3 and length 2
    // here.
    return printInfo() ? pageRangeGeometry::controlRangeForPrintRange(printInfo()->selectedPageRange()) : GBRange {};
}

void KRPrintConfigurationPageRangeViewController::setSelectedRange(const GBRange &range)
{
    if (!printInfo())
        return;
    // A range that has no print counterpart is dropped and the print info keeps its old selection.
    if (const auto printRange = pageRangeGeometry::printRangeForControlRange(range))
        printInfo()->selectPagesInRange(*printRange);
}

void KRPrintConfigurationPageRangeViewController::viewWillAppear(bool animated)
{
    KRiPadPrintConfigurationDetailsViewController::viewWillAppear(animated);
    update();
}

void KRPrintConfigurationPageRangeViewController::update()
{
    const GBRange allowed = maxRange();
    const GBRange selected = selectedRange();
    const std::initializer_list<KRPageRangeSelectionControl *> controls { m_touchPageSelectionControll,
        m_typePageSelectionControll };
    for (KRPageRangeSelectionControl *control : controls) {
        if (!control)
            continue;
        // The limits go in before the selection, so that a new selection does not meet the limits
        // of an earlier document.
        control->setMaxRange(allowed);
        control->setSelectedRange(selected);
    }
    // This is a virtual call, so the multiple-pages view also refreshes its label after each
    // change.
    layoutViews();
}

void KRPrintConfigurationPageRangeViewController::layoutViews()
{
    // While a subclass is still loading, the first setter's update() ends here; the second one
    // brings the first real layout.
    if (!m_touchPageSelectionControll || !m_typePageSelectionControll)
        return;
    const QRectF bounds = view()->bounds();
    // Leaves 90 points free on each side and 100 at the bottom: bounds of 1000 by 700 give an area
    // 820 wide and 600 high.
    const QRectF area(bounds.x() + 90, bounds.y(), bounds.width() - 180, bounds.height() - 100);
    const std::initializer_list<View *> controls { m_touchPageSelectionControll, m_typePageSelectionControll };
    for (View *control : controls) {
        // The full area is set first as the starting size, and sizeToFit() then adjusts each
        // control from there.
        control->setFrame(area);
        control->sizeToFit();
    }
    const qreal touchHeight = m_touchPageSelectionControll->frame().height();
    const qreal blockHeight = touchHeight + m_typePageSelectionControll->frame().height();
    // The two controls are centred as one block. In an area 600 high starting at 0, a type control
    // of 60 and a touch control of 140 make 200, so the top is 300 - 100 = 200.
    const qreal top = pageRangeGeometry::roundPoints(area.center().y() - blockHeight / 2);
    QRectF type = m_typePageSelectionControll->frame();
    type.moveTop(top);
    m_typePageSelectionControll->setFrame(type);
    QRectF touch = m_touchPageSelectionControll->frame();
    // Lines the touch control up with the end of the block: 200 + 200 - 140 = 260, right below the
    // type control.
    touch.moveTop(top + blockHeight - touchHeight);
    m_touchPageSelectionControll->setFrame(touch);
    for (View *control : controls)
        control->layoutIfNeeded();
}

void KRPrintConfigurationPageRangeViewController::selectedRangeDidChange(KRPageRangeSelectionControl *control)
{
    setSelectedRange(control->selectedRange());
    // Reading back from the print info also returns the sending control to the stored selection
    // when its range was not accepted.
    update();
}

KRPrintConfigurationSinglePageRangeViewController::KRPrintConfigurationSinglePageRangeViewController(
    const std::shared_ptr<GBPrintInfo> &printInfo)
    : KRPrintConfigurationPageRangeViewController(printInfo)
{
    // Keeps the first page and cuts the length: location 4 with length 3 becomes location 4 with
    // length 1. This happens before any control exists, so both start with one page.
    if (printInfo)
        printInfo->selectPagesInRange(GBRange { printInfo->selectedPageRange().location, 1 });
}

void KRPrintConfigurationSinglePageRangeViewController::viewDidLoad()
{
    KRPrintConfigurationPageRangeViewController::viewDidLoad();
    setTouchPageSelectionControll(new KRPageRangeSingleSelectionTouchControl(maxRange()));
    setTypePageSelectionControll(new KRPageRangeSingleSelectionTypeControl(maxRange()));
}

void KRPrintConfigurationMultiplePageRangeViewController::viewDidLoad()
{
    KRPrintConfigurationPageRangeViewController::viewDidLoad();
    // The label is made before the controls, since the second setter below already runs
    // layoutViews(), which hides or shows it.
    m_allPagesLabel = KRPageRangeSelectionTypeControl::label();
    m_allPagesLabel->setTextAlignment(TextAlignment::Center);
    m_allPagesLabel->setText(platform::localizedString(QStringLiteral("cAllPages")));
    view()->addSubview(m_allPagesLabel);
    setTouchPageSelectionControll(new KRPageRangeMultipleSelectionTouchControl(maxRange()));
    setTypePageSelectionControll(new KRPageRangeMultipleSelectionTypeControl(maxRange()));
}

void KRPrintConfigurationMultiplePageRangeViewController::layoutViews()
{
    // The base class must place the type control first, because the label takes its frame from it.
    KRPrintConfigurationPageRangeViewController::layoutViews();
    KRPageRangeSelectionTypeControl *type = typePageSelectionControll();
    if (!type || !m_allPagesLabel)
        return;
    const bool allPages = selectedRange() == maxRange();
    // Only the type control gives way to the label; the touch control stays, so the user can still
    // pick a smaller range.
    type->setHidden(allPages);
    m_allPagesLabel->setHidden(!allPages);
    m_allPagesLabel->setFrame(insetRect(type->frame(), type->contentInsets()));
}
