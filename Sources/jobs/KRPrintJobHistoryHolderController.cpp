/*
 * Wraps the detail screen of one job record as a child controller and adds a Done item that
 * reports to the delegate. The child comes from screenForJob in the constructor and may be null,
 * so the title and the view code check for it. Its view is put in place once the holder's own view
 * has loaded.
 */
#include "KRPrintJobHistoryHolderController.h"

#include "KRUIBuilder.h"
#include "MPUIManager.h"

#include "platform/Bundle.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"

using namespace platform::ui;

KRPrintJobHistoryHolderController::KRPrintJobHistoryHolderController(const KRPrintJobHistoryJobPtr &job)
    : m_historyViewController(KRPrintJobHistoryInfoViewController::screenForJob(job))
{
    if (!m_historyViewController)
        return;
    // Set before the child's view is first asked for, because its viewDidLoad reads the remove
    // flag when it makes the button.
    m_historyViewController->setShowCancelButton(false);
    m_historyViewController->setShowRemoveButton(false);
    addChildViewController(m_historyViewController);
    didAddChildViewController(m_historyViewController.get());
}

KRPrintJobHistoryHolderController::~KRPrintJobHistoryHolderController() = default;

QString KRPrintJobHistoryHolderController::title() const
{
    return m_historyViewController ? m_historyViewController->title() : QString();
}

std::shared_ptr<BarButtonItem> KRPrintJobHistoryHolderController::makeDoneItem()
{
    auto item = std::make_shared<BarButtonItem>(platform::localizedString(QStringLiteral("cDone")),
        BarButtonItem::Style::Done, [this](BarButtonItem *) { done(); });
    const auto builder = UIBuilderOrPlain(this);
    std::shared_ptr<BarButtonItem> installed;
    if (auto *styled = dynamic_cast<KRUIBuilder *>(builder.get()))
        installed = styled->setupNavigationBarButtonItem(item, 1, MPUIBuilder::PositionRight);
    else
        installed = builder->setupNavigationBarButtonItem(item, MPUIBuilder::PositionRight);
    // The builder may return an item of its own or none; in the latter case the plain item is
    // used.
    return installed ? installed : item;
}

void KRPrintJobHistoryHolderController::viewDidLoad()
{
    KRContainerViewController::viewDidLoad();
    // Installed before the check for a child, so the user can leave even an empty holder.
    navigationItem()->setRightBarButtonItem(makeDoneItem());
    if (!m_historyViewController)
        return;
    View *detail = m_historyViewController->view();
    detail->setFrame(view()->bounds());
    detail->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    view()->addSubview(detail);
}

void KRPrintJobHistoryHolderController::done()
{
    if (m_delegate)
        m_delegate->printJobHistoryHolderControllertDidFinish(this);
}
