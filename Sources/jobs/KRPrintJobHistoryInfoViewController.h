#pragma once

#include "KRPrintJobHistoryJob.h"
#include "KRPrintJobHistoryManager.h"

#include "Sources/ui/KRTableViewSection.h"
#include "Sources/ui/KRViewController.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/TableView.h"

#include <QtCore/QPointer>

#include <functional>
#include <memory>

#include "platform/ui/Button.h"

#include "Sources/ui/KRAlertController.h"

class KRPrintJobHistoryInfoViewController;

// Who performs what the detail screen asks for; every method is optional.
class KRPrintJobHistoryInfoViewControllerDelegate
{
public:
    virtual ~KRPrintJobHistoryInfoViewControllerDelegate() = default;
    virtual void printJobHistoryInfoViewControllerRequiresJobCanceling(
        KRPrintJobHistoryInfoViewController *controller, const KRPrintJobHistoryJobPtr &job)
    {
        Q_UNUSED(controller);
        Q_UNUSED(job);
    }
    virtual void printJobHistoryInfoViewControllerRequiresJobRemoving(
        KRPrintJobHistoryInfoViewController *controller, const KRPrintJobHistoryJobPtr &job)
    {
        Q_UNUSED(controller);
        Q_UNUSED(job);
    }
    virtual void printJobHistoryInfoViewControllerRequiresJobRestarting(
        KRPrintJobHistoryInfoViewController *controller, const KRPrintJobHistoryJobPtr &job)
    {
        Q_UNUSED(controller);
        Q_UNUSED(job);
    }
};

// The details of one job history record: its sections in a grouped table, a cancel button while
// the job can be cancelled and a remove button. The base is also the factory: screenForJob()
// makes the screen registered for the record's exact class. The screen never cancels, removes or
// restarts anything itself; it asks its delegate. Main thread only.
class KRPrintJobHistoryInfoViewController : public KRViewController,
                                            public platform::ui::TableViewDataSource,
                                            public platform::ui::TableViewDelegate,
                                            public platform::ui::AlertViewDelegate,
                                            public KRTableViewSectionDelegate,
                                            public KRPrintJobHistoryManagerDelegate
{
    Q_OBJECT

public:
    using Ptr = std::shared_ptr<KRPrintJobHistoryInfoViewController>;
    using Maker = std::function<Ptr(const KRPrintJobHistoryJobPtr &job)>;
    // What a confirmation performs on the screen.
    using Action = void (KRPrintJobHistoryInfoViewController::*)();

    // Registers the screen maker for the record class of that exact name; a later registration
    // for the same class replaces the earlier one. An empty name or maker is ignored.
    static void registerInfoViewController(const Maker &maker, const QString &jobClassName);
    template <typename Screen> static void registerInfoViewController(const QString &jobClassName)
    {
        registerInfoViewController(
            [](const KRPrintJobHistoryJobPtr &job) -> Ptr { return std::make_shared<Screen>(job); }, jobClassName);
    }
    // A new screen of the class registered for the record's exact class (className()); null for
    // no record or an unregistered class.
    static Ptr screenForJob(const KRPrintJobHistoryJobPtr &job);
    // The builder registrations the factory makes for every screen class; the tablet one may be
    // replaced (null restores the default).
    static void setTabletUIBuilderMaker(std::function<std::shared_ptr<MPUIBuilder>()> maker);

    // Keeps the record, takes its name as title and joins the shared history manager's delegates.
    explicit KRPrintJobHistoryInfoViewController(const KRPrintJobHistoryJobPtr &job);
    ~KRPrintJobHistoryInfoViewController() override;

    const KRPrintJobHistoryJobPtr &job() const { return m_job; }
    virtual void setJob(const KRPrintJobHistoryJobPtr &job);

    KRPrintJobHistoryInfoViewControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(KRPrintJobHistoryInfoViewControllerDelegate *delegate) { m_delegate = delegate; }

    platform::ui::TableView *tableView() const { return m_tableView; }
    const QList<std::shared_ptr<KRTableViewSection>> &sections() const { return m_sections; }

    bool showRemoveButton() const { return m_showRemoveButton; }
    void setShowRemoveButton(bool show) { m_showRemoveButton = show; }
    bool showCancelButton() const { return m_showCancelButton; }
    void setShowCancelButton(bool show) { m_showCancelButton = show; }
    platform::ui::Button *removeButton() const { return m_removeButton; }
    platform::ui::Button *cancelButton() const { return m_cancelButton; }
    platform::ui::View *buttonsHolder() const { return m_buttonsHolder; }

    // The confirmation open now, at most one.
    KRDismissableAlertView *alertView() const;
    Action alertAction() const { return m_alertAction; }
    Action alertCancel() const { return m_alertCancel; }

    virtual QString removalMessage() const;

    // updateWithJob() with the current record.
    virtual void update();
    // The base step: takes the record, adds or drops the cancel button, lays the buttons out.
    virtual void updateWithJob(const KRPrintJobHistoryJobPtr &job);
    // Gives every section's class this screen's builder.
    void setupSections();

    // The buttons' actions: confirmations first.
    void cancel();
    void remove();
    virtual void performCancel();
    virtual void performRemove();
    // Closes the open confirmation without performing anything.
    virtual void hideCurrentAlert();

    void setupRemoveButton();
    void setupCancelButton();
    void setupDoneButton();
    void layoutViews() override;
    // 15 on tablets, 9 elsewhere.
    static qreal tableViewHorizontalOffset();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    int numberOfSectionsInTableView(platform::ui::TableView *tableView) override;
    int numberOfRowsInSection(platform::ui::TableView *tableView, int section) override;
    platform::ui::TableViewCell *cellForRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    std::optional<QString> titleForHeaderInSection(platform::ui::TableView *tableView, int section) override;
    std::optional<qreal> heightForRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    std::optional<platform::ui::IndexPath> willSelectRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    platform::ui::View *viewForHeaderInSection(platform::ui::TableView *tableView, int section) override;
    std::optional<qreal> heightForHeaderInSection(platform::ui::TableView *tableView, int section) override;

    void tableViewSectionNeedsReload(KRTableViewSection *section) override;
    void alertViewDidDismissWithButtonIndex(platform::ui::AlertView *alertView, int index) override;

    void printJobHistoryManagerDidAddJob(
        KRPrintJobHistoryManager *manager, const KRPrintJobHistoryJobPtr &job) override;
    void printJobHistoryManagerDidUpdateJob(
        KRPrintJobHistoryManager *manager, const KRPrintJobHistoryJobPtr &job) override;
    void printJobHistoryManagerJobStatusDidChange(
        KRPrintJobHistoryManager *manager, const KRPrintJobHistoryJobPtr &job) override;

protected:
    // The steps every screen takes with a new list: old sections let go, the list stored, this
    // screen their delegate, builders registered, the table reloaded.
    void installSections(const QList<std::shared_ptr<KRTableViewSection>> &sections);
    // Shows a confirmation whose confirming button performs the action.
    void showConfirmation(const QString &title, const QString &message, const QString &cancelTitle,
        const QString &otherTitle, Action action);

private:
    std::shared_ptr<KRTableViewSection> sectionAt(int index) const;
    platform::ui::Button *makeButton(
        int style, const QString &title, void (KRPrintJobHistoryInfoViewController::*slot)());
    // Closes the open confirmation with its cancel button, performing nothing.
    void dismissConfirmation(bool animated);

    KRPrintJobHistoryJobPtr m_job;
    KRPrintJobHistoryInfoViewControllerDelegate *m_delegate = nullptr;
    QPointer<platform::ui::TableView> m_tableView;
    QList<std::shared_ptr<KRTableViewSection>> m_sections;
    bool m_showRemoveButton = true;
    bool m_showCancelButton = true;
    QPointer<platform::ui::Button> m_removeButton;
    QPointer<platform::ui::Button> m_cancelButton;
    QPointer<platform::ui::View> m_buttonsHolder;
    QPointer<KRDismissableAlertView> m_alertView;
    Action m_alertAction = nullptr;
    Action m_alertCancel = nullptr;
};
