/*
 * Adds a list/map switch to the base controller and reports screens to the tracker. loadView puts
 * a holder view inside the root, and holderView hands it out in place of the root. A tap on the
 * control goes through setMapMode, which lets the base change mode, matches the selected segment
 * and lays out again, because the holder's frame depends on the mode. The search and selection
 * callbacks run the base behaviour first and then report.
 */
#include "KRiPadMSRPrintersListViewController.h"
#include "KRPrintLocationServices.h"

#include "Sources/ui/KRSegmentedControl.h"
#include "Spoolcraft/PrintService/core/KRSearchPrintersList.h"
#include "foundation/KRGATracker.h"
#include "platform/Bundle.h"

#include <cmath>

platform::ui::View *KRiPadMSRPrintersListViewController::holderView()
{
    // Asking for the view first makes sure it is loaded, which is when the holder is created.
    // Until the holder exists the root view stands in for it.
    view();
    return m_holderView ? m_holderView.data() : view();
}

KRSegmentedControl *KRiPadMSRPrintersListViewController::segmentedControl()
{
    if (!m_segmentedControl) {
        m_segmentedControl = new KRSegmentedControl(
            { platform::localizedString(QStringLiteral("cList")), platform::localizedString(QStringLiteral("cMap")) });
        m_segmentedControl->setSelectedSegmentIndex(0);
        // The control's callback may be called after the controller is gone; the guarded pointer
        // turns null then and the tap does nothing.
        QPointer<KRiPadMSRPrintersListViewController> guard(this);
        m_segmentedControl->addTarget(
            [guard](platform::ui::Control *) {
                if (guard)
                    guard->segmentedControlTap();
            },
            platform::ui::Control::ValueChanged);
    }
    return m_segmentedControl;
}

void KRiPadMSRPrintersListViewController::segmentedControlTap()
{
    // The tap flips the current mode and does not read the selected index, so it relies on
    // setMapMode keeping the two in step.
    setMapMode(!isMapMode(), false);
}

void KRiPadMSRPrintersListViewController::loadView()
{
    KRMSRPrintersListViewController::loadView();
    platform::ui::View *root = view();
    auto *holder = new platform::ui::View(root->bounds());
    holder->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    root->addSubview(holder);
    // Content that reaches beyond the root's bounds is not drawn.
    root->setClipsToBounds(true);
    m_holderView = holder;
}

void KRiPadMSRPrintersListViewController::viewDidLoad()
{
    KRMSRPrintersListViewController::viewDidLoad();
    view()->addSubview(segmentedControl());
    // The control was added after the base had finished loading, so it needs a layout of its own
    // to get a frame.
    layoutViews();
}

void KRiPadMSRPrintersListViewController::layoutViews()
{
    if (m_holderView) {
        const QRectF bounds = view()->bounds();
        // The map fills the whole view and runs beneath the control. The list starts below it: in
        // a view 600 high the holder starts at 49 and is 551 high, and a view shorter than the
        // inset gives a height of 0.
        m_holderView->setFrame(isMapMode() ? bounds
                                           : QRectF(bounds.x(), bounds.y() + ListTopInset, bounds.width(),
                                               std::max<qreal>(0, bounds.height() - ListTopInset)));
        if (m_segmentedControl) {
            const QSizeF fitting
                = m_segmentedControl->sizeThatFits(QSizeF(m_holderView->frame().width(), SegmentedControlHeight));
            // The control is at least 210 wide and centred. In a view 800 wide, a fitting width of
            // 150 becomes 210 and the control starts at 295.
            const qreal width = std::max(fitting.width(), SegmentedControlMinimumWidth);
            m_segmentedControl->setFrame(
                QRectF(std::round((bounds.width() - width) / 2), SegmentedControlTop, width, SegmentedControlHeight));
            // In map mode the holder covers the same area, so the control must be in front to be
            // seen and tapped.
            view()->bringSubviewToFront(m_segmentedControl);
        }
    }
    // The base lays out last, when the holder already has the frame for the current mode.
    KRMSRPrintersListViewController::layoutViews();
}

void KRiPadMSRPrintersListViewController::setMapMode(bool mapMode, bool animated)
{
    KRMSRPrintersListViewController::setMapMode(mapMode, animated);
    // The mode can also be changed from code, without a tap, so the segment is brought in line
    // here when it differs.
    if (m_segmentedControl && m_segmentedControl->selectedSegmentIndex() != (mapMode ? 1 : 0))
        m_segmentedControl->setSelectedSegmentIndex(mapMode ? 1 : 0);
    layoutViews();
}

void KRiPadMSRPrintersListViewController::viewDidAppear(bool animated)
{
    KRMSRPrintersListViewController::viewDidAppear(animated);
    KRGATracker::trackScreen(
        QStringLiteral("/printers/locations?number-of-locations=%1").arg(qulonglong(printersList()->objects().size())));
}

void KRiPadMSRPrintersListViewController::trackSearch()
{
    KRGATracker::trackScreen(QStringLiteral("/printers/search?q=%1&cat=locations").arg(searchString()));
}

void KRiPadMSRPrintersListViewController::searchViewControllerDidSearch(KRSearchViewController *controller)
{
    KRMSRPrintersListViewController::searchViewControllerDidSearch(controller);
    trackSearch();
}

void KRiPadMSRPrintersListViewController::printersListSearchViewControllerDidSelectPrinter(
    KRPrintersListSearchViewController *controller, const GBPrinter::Ptr &printer)
{
    KRMSRPrintersListViewController::printersListSearchViewControllerDidSelectPrinter(controller, printer);
    trackSearch();
}

void KRiPadMSRPrintersListViewController::printersManagerDidStopSearchingForMSRServices(GBPrintersManager *manager)
{
    KRMSRPrintersListViewController::printersManagerDidStopSearchingForMSRServices(manager);
    // Leaving early saves working out the search text when nothing would be sent.
    if (!KRGATracker::isTrackingEnabled())
        return;
    const QString text = KRPrintLocationServices::shared().MSRSearchString(*printersManager());
    // One report is sent for each finished search: the text if there was one, otherwise the number
    // of locations found.
    if (!text.isEmpty()) {
        KRGATracker::trackScreen(QStringLiteral("/printers/search?q=%1&cat=locations").arg(text));
        return;
    }
    KRGATracker::trackScreen(QStringLiteral("/printers/locations?number-of-locations=%1")
                                 .arg(qulonglong(searchViewController()->searchPrintersList()->objects().size())));
}
