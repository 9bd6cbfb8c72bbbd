/*
 * Declares the phone printers screen, which is at once the owner of its lists and the delegate of
 * the printers manager, the add-printer screen and the coach marks. Those objects call back into
 * it through plain pointers, so its destructor has to undo every link. The lists reach the
 * navigation bar and the add-printer screen only through the owner methods here.
 */
#pragma once

#include "KRAddPrinterController.h"
#include "KRPrintersListViewController.h"
#include "KRPrintersViewController.h"

#include "Sources/ui/KRSegmentedControl.h"

#include "Sources/ui/KRCoachMarkViewController.h"
#include "Spoolcraft/PrintService/core/GBPrintersManager.h"

#include <QtCore/QPointer>

#include <array>
#include <memory>

namespace platform::ui {
class NavigationBar;
class NavigationItem;
class View;
} // namespace platform::ui

// The phone printers screen: the segments under the navigation bar and the chosen list below
// them. Pushed, it pops itself once the user has picked another printer; as the root of a modal
// navigation controller it stays.
class KRiPhonePrintersViewController : public KRPrintersViewController,
                                       public GBPrintersManagerDelegate,
                                       public KRCoachMarkViewControllerDelegate,
                                       public KRCoachMarkViewControllerDataSource,
                                       public KRPrintersListViewControllerOwner,
                                       public KRAddPrintControllerDelegate
{
    Q_OBJECT

public:
    static constexpr qreal SegmentsHeight = 44;
    static constexpr double TransitionDuration = 0.3;

    // Registers the phone printers list's builder for the screen and its lists.
    static void registerUIBuilders();

    explicit KRiPhonePrintersViewController(GBPrintersManager *printersManager = nullptr);
    ~KRiPhonePrintersViewController() override;

    platform::ui::View *contentHolder() const { return m_contentHolder; }
    // Never null: creates the control when there is none.
    KRSegmentedControl *segmentedControl();
    GBPrinter::Ptr selectedPrinter() const { return m_selectedPrinter; }
    // The all-printers list, then the print-locations list (null while no one makes it).
    const std::array<std::shared_ptr<KRPrintersListViewController>, 2> &printersListViewControllers();
    // Null until the first list is presented and again after it is dismissed.
    KRPrintersListViewController *currentPrintersListViewController() const { return m_currentList; }
    bool isVisible() const { return m_visible; }
    bool shouldPopToParentViewController() const { return m_shouldPopToParentViewController; }
    KRCoachMarkViewController *coachMarkController() const { return m_coachMarkController.get(); }
    KRAddPrinterController *addPrinterController() const { return m_addPrinterController.data(); }

    void loadView() override;
    void viewDidLoad() override;
    void layoutViews() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void segmentedControlTap();
    // Shows the coach marks when they are due.
    void info();
    // Does nothing for null or for the list already shown.
    void presentPrintersListViewController(KRPrintersListViewController *list);
    void dismissPrintersListViewController();
    void showCoachMarksIfNeeded();

    // Owner of the lists.
    platform::ui::NavigationItem *activeNavigationItem() override;
    // Has no effect without a navigation controller; otherwise the screen is laid out again for
    // the new bar state.
    void setNavigationBarHidden(bool hidden, bool animated) override;
    bool isNavigationBarHidden() override;
    platform::ui::NavigationBar *navigationBar() override;
    void showAddPrinterController() override;

    void addPrinterControllerDidFinishSuccessfully(KRAddPrinterController *controller, bool success) override;
    void printersManagerCurrentPrinterDidChange(GBPrintersManager *manager, const GBPrinter::Ptr &printer,
        const GBPrinter::Ptr &oldPrinter, qint32 reason) override;

    std::vector<std::shared_ptr<KRCoachMarkHint>> hintsForCoachMarkViewController(
        KRCoachMarkViewController *controller) override;
    void coachMarkViewControllerDidDismiss(KRCoachMarkViewController *controller, bool byUser) override;

private:
    // The views are owned by the view tree; these pointers turn null by themselves when a view is
    // destroyed.
    QPointer<platform::ui::View> m_contentHolder;
    QPointer<KRSegmentedControl> m_segmentedControl;
    // The printer that counts as already known: the current one at load, later the last one the
    // user picked.
    GBPrinter::Ptr m_selectedPrinter;
    std::array<std::shared_ptr<KRPrintersListViewController>, 2> m_lists;
    // True once the lists were asked for, even if the second came back null.
    bool m_listsMade = false;
    // Not owning: points into m_lists, so those entries must not be replaced while a list is
    // shown.
    KRPrintersListViewController *m_currentList = nullptr;
    bool m_visible = false;
    // Set by a successful add and cleared when the add-printer screen is opened again.
    bool m_shouldPopToParentViewController = false;
    // Non-null only while an overlay is up, which is what keeps a second one from opening.
    std::shared_ptr<KRCoachMarkViewController> m_coachMarkController;
    // Holds the last overlay past its own dismissal call, until the next one is made or the screen
    // goes.
    std::shared_ptr<KRCoachMarkViewController> m_dismissedCoachMarkController;
    // Not owning: the presented navigation controller is built around the add-printer screen.
    QPointer<KRAddPrinterController> m_addPrinterController;
};
