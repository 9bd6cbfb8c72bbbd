/*
 * Puts the phone home screen's table, its sections and the services it listens to behind one
 * controller. The controller is its table's data source and delegate and also the delegate of the
 * sign-in center and the job notifications manager, so their events reach the same object that
 * answers for rows. Sections report back through the two section delegates when they need a reload
 * or want a screen shown or closed. The opened screen sits in one shared pointer, next to flags
 * that carry a print's state from its start to its end.
 */
#pragma once

#include "KRContentSourcesTableViewSection.h"
#include "KRCurrentPrinterTableViewSection.h"
#include "KRHomeScreenControllerBase.h"
#include "KRJobNotificationsBinding.h"
#include "KRSignInCenterBinding.h"

#include "platform/ui/TableView.h"

#include <QtCore/QList>
#include <QtCore/QPointer>

#include <memory>

class KRiPhoneHomeScreenController;

// The phone home screen: a table of the current printer (with the running job above it) and of
// the content sources. A row opens its screen, pushed or presented; the table takes no touches
// until the home screen shows again, so two quick taps open one screen. A print's success closes
// the content screen; a content source's request to close it during a print waits for the end.
class KRiPhoneHomeScreenController : public KRHomeScreenControllerBase,
                                     public KRSignInCenterBindingDelegate,
                                     public platform::ui::TableViewDelegate,
                                     public platform::ui::TableViewDataSource,
                                     public KRJobNotificationsManagerDelegate,
                                     public KRTableViewSectionDelegate,
                                     public KRCurrentPrinterTableViewSectionDelegate
{
    Q_OBJECT

public:
    // Registers the home screen's UI builder and answers the screen in its navigation controller.
    static std::shared_ptr<platform::ui::ViewController> homeScreenController();
    // The screen inside a navigation controller answered by homeScreenController().
    static KRiPhoneHomeScreenController *fromNavigationController(platform::ui::ViewController *controller);

    explicit KRiPhoneHomeScreenController(
        platform::ui::TableView::Style style = platform::ui::TableView::Style::Grouped);
    ~KRiPhoneHomeScreenController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // Null once the table view is destroyed, because the QPointer behind it clears itself.
    platform::ui::TableView *tableView() const { return m_tableView.data(); }
    // Hands out a reference, not a copy: it must not outlive the controller, and a loop over it
    // must not change the list.
    const QList<std::shared_ptr<KRTableViewSection>> &sections();
    KRCurrentPrinterTableViewSection *currentPrinterSection();
    KRContentSourcesTableViewSection *contentSourceSection();
    // Shares ownership: a caller that keeps the result keeps the screen alive even after it was
    // closed.
    std::shared_ptr<platform::ui::ViewController> contentViewController() const { return m_contentViewController; }
    // Made on first read; null without the job history.
    KRPendingJobsBadgeViewBinding *pendingJobsBadgeView();
    // Still owned by the controller: callers must not delete it or keep it longer than the
    // controller lives.
    KRJobNotificationsManagerBinding *notificationsManager() const { return m_notificationsManager.get(); }

    void fixContentSize();
    void reloadData();
    void changeApplicationSettings();
    void showJobHistory();
    void updateNumberOfJobs();
    void setupBarButtonItems();
    void dismissContentViewController();

    bool printJobProgressDidStart() const { return m_printJobProgressDidStart; }
    bool shouldDismissViewControllerOnPrintJobFinish() const { return m_shouldDismissViewControllerOnPrintJobFinish; }
    bool canUpdateNavigationItems() const { return m_canUpdateNavigationItems; }

    // Table.
    int numberOfSectionsInTableView(platform::ui::TableView *tableView) override;
    int numberOfRowsInSection(platform::ui::TableView *tableView, int section) override;
    platform::ui::TableViewCell *cellForRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    // The optional lets "no height given" differ from a height of 0; the header and footer methods
    // below do the same.
    std::optional<qreal> heightForRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    std::optional<qreal> heightForHeaderInSection(platform::ui::TableView *tableView, int section) override;
    std::optional<qreal> heightForFooterInSection(platform::ui::TableView *tableView, int section) override;
    platform::ui::View *viewForHeaderInSection(platform::ui::TableView *tableView, int section) override;
    void didSelectRowAtIndexPath(platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;

    // Sections.
    void currentPrinterTableViewSectionShouldShowController(KRCurrentPrinterTableViewSection *section,
        const std::shared_ptr<platform::ui::ViewController> &controller) override;
    void currentPrinterTableViewSectionShouldDismissController(KRCurrentPrinterTableViewSection *section) override;
    void tableViewSectionNeedsReload(KRTableViewSection *section) override;
    void tableViewSectionShouldDismissContentViewController(KRTableViewSection *section, bool dismiss) override;

    // Prints.
    void printJobProgressWillStart();
    void printJobProgressDidFinish(const QVariantMap &userInfo);

    void OAuthCenterDidFinishAuthorization(KRSignInCenterBinding *center) override;
    void OAuthCenterRequiredVerificationCode(KRSignInCenterBinding *center) override;
    void jobNotificationsManagerDidUpdateNumberOfJobs(KRJobNotificationsManagerBinding *manager) override;
    void jobNotificationsManagerAvailabilityDidChange(KRJobNotificationsManagerBinding *manager, bool post) override;

private:
    std::shared_ptr<KRTableViewSection> sectionAt(int index);
    // modal tells a presented screen (true) from a pushed one (false).
    void openContentViewController(const std::shared_ptr<platform::ui::ViewController> &controller, bool modal);

    QPointer<platform::ui::TableView> m_tableView;
    QList<std::shared_ptr<KRTableViewSection>> m_sections;
    std::shared_ptr<platform::ui::ViewController> m_contentViewController;
    // Sole owner. Members are destroyed in reverse order, so the manager goes before the content
    // screen and the sections.
    std::unique_ptr<KRJobNotificationsManagerBinding> m_notificationsManager;
    // Not owned through this pointer, which turns null by itself when the badge view is destroyed.
    QPointer<KRPendingJobsBadgeViewBinding> m_pendingJobsBadgeView;
    // A null badge pointer can mean not made yet, made without a job history, or destroyed since;
    // this flag tells the first case from the others.
    bool m_pendingJobsBadgeViewMade = false;
    bool m_printJobProgressDidStart = false;
    // Carries a close request made during a print over to the print's end, when it can be acted
    // on.
    bool m_shouldDismissViewControllerOnPrintJobFinish = false;
    bool m_canUpdateNavigationItems = false;
};
