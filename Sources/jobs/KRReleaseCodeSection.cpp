/*
 * Puts one release code cell in a section and turns its button into a mail holding the code. A tap
 * runs the cell's action, sendCodeByEmail() creates and keeps a composer with this section as its
 * delegate, and the finish callback drops it and asks for dismissal. When a message is shown, two
 * headings replace the base header; headerView() places them and heightForHeaderInTableView()
 * measures them, both through headingWidth().
 */
#include "KRReleaseCodeSection.h"

#include "KRAlertController.h"
#include "KRInterfaceConditions.h"

#include "platform/Bundle.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <algorithm>

using namespace platform::ui;

KRReleaseCodeSection::KRReleaseCodeSection(const std::shared_ptr<OVJob> &job, const QString &message)
    : m_MSVJob(job)
    , m_shouldShowMessage(isPad() && !message.isEmpty())
{
    // Off tablets the cell gets a null message and lays the code out over its full width.
    auto *cell = new KRReleaseCodeWithMessageCell(job, m_shouldShowMessage ? message : QString(), CellIdentifier);
    cell->setAction([this](KRReleaseCodeWithMessageCell *) { sendCodeByEmail(); });
    m_cell = cell;
    setCells({ cell });
}

KRReleaseCodeSection::~KRReleaseCodeSection()
{
    // The cell may outlive the section and its action captures this, so the action is emptied
    // first.
    if (m_cell)
        m_cell->setAction({});
    QObject::disconnect(m_headerFrameConnection);
    setMailComposeController(nullptr);
    // A header already placed in a view is left to that view; one without a superview is deleted
    // here.
    if (m_headerView && !m_headerView->superview())
        delete m_headerView.data();
}

void KRReleaseCodeSection::setMailComposeController(const std::shared_ptr<KRMailComposeViewController> &controller)
{
    // Setting the same controller again changes nothing. Otherwise the old one loses its delegate
    // before it is released, so it can no longer call into this section.
    if (controller == m_mailComposeController)
        return;
    if (m_mailComposeController)
        m_mailComposeController->setMailComposeDelegate(nullptr);
    m_mailComposeController = controller;
    if (controller)
        controller->setMailComposeDelegate(this);
}

Label *KRReleaseCodeSection::getPrintOutLabel()
{
    // The QPointer turns null when the label is destroyed along with its header, and the next call
    // then makes a new one.
    if (!m_getPrintOutLabel) {
        m_getPrintOutLabel = new Label();
        m_getPrintOutLabel->setNumberOfLines(0);
        m_getPrintOutLabel->setText(platform::localizedString(QStringLiteral("cGetYourPrintout")));
        UIBuilderOrPlain(this)->setupLabel(m_getPrintOutLabel);
        if (isPad())
            m_getPrintOutLabel->setTextColor(labelTextColor());
    }
    return m_getPrintOutLabel;
}

Label *KRReleaseCodeSection::importantMessageLabel()
{
    if (!m_importantMessageLabel) {
        m_importantMessageLabel = new Label();
        m_importantMessageLabel->setNumberOfLines(0);
        m_importantMessageLabel->setText(platform::localizedString(QStringLiteral("cImportantMessage")));
        UIBuilderOrPlain(this)->setupLabel(m_importantMessageLabel);
        if (isPad())
            m_importantMessageLabel->setTextColor(labelTextColor());
    }
    return m_importantMessageLabel;
}

View *KRReleaseCodeSection::headerView()
{
    if (!m_shouldShowMessage)
        return KRTableViewSection::headerView();
    if (!m_headerView) {
        m_headerView = new View(QRectF(0, 0, 320, 44));
        m_headerView->setBackgroundColor(Qt::transparent);
        m_headerView->addSubview(getPrintOutLabel());
        m_headerView->addSubview(importantMessageLabel());
        m_headerSize = m_headerView->frame().size();
        // A mere move of the header is ignored, while a resize lays the headings out again. The
        // layout moves only the labels, not the header, so it does not set off this handler.
        m_headerFrameConnection = connect(m_headerView, &View::frameChanged, this, [this](const QRectF &frame) {
            if (frame.size() == m_headerSize)
                return;
            m_headerSize = frame.size();
            layoutHeaderView();
        });
        layoutHeaderView();
    }
    return m_headerView;
}

qreal KRReleaseCodeSection::headingWidth(qreal width)
{
    const qreal inset = UIBuilderOrPlain(this)->headerViewTextInset();
    // The columns share what the side insets and the gap leave. With inset 32 and width 768 each
    // gets (768 - 80) / 2 = 344: the first spans 32 to 376, the second 392 to 736. Too narrow a
    // width gives 0.
    return std::max<qreal>((width - 16 - 64 - 4 * (inset - 32)) / 2, 0);
}

void KRReleaseCodeSection::layoutHeaderView()
{
    if (!m_headerView)
        return;
    const qreal inset = UIBuilderOrPlain(this)->headerViewTextInset();
    const qreal w = headingWidth(m_headerView->frame().width());
    Label *first = getPrintOutLabel();
    Label *second = importantMessageLabel();
    first->setFrame(QRectF(inset, 4, w, first->sizeThatFits(QSizeF(w, 1e6)).height()));
    second->setFrame(QRectF(
        first->frame().right() + 16 + 2 * (inset - 32), 4, w, second->sizeThatFits(QSizeF(w, 1e6)).height()));
}

qreal KRReleaseCodeSection::heightForHeaderInTableView(TableView *tableView, qint64 sectionIndex)
{
    if (!m_shouldShowMessage || !tableView)
        return KRTableViewSection::heightForHeaderInTableView(tableView, sectionIndex);
    const qreal w = headingWidth(tableView->bounds().width());
    const qreal first = getPrintOutLabel()->sizeThatFits(QSizeF(w, 1e6)).height();
    const qreal second = importantMessageLabel()->sizeThatFits(QSizeF(w, 1e6)).height();
    // The labels start 4 points down, which leaves 8 points below the taller one.
    return std::max(first, second) + 12;
}

qreal KRReleaseCodeSection::cellHeightForRowIndex(quint64 row, TableView *tableView)
{
    Q_UNUSED(row);
    if (!m_cell || !tableView)
        return KRTableViewSection::cellHeightForRowIndex(row, tableView);
    return m_cell->sizeThatFits(QSizeF(tableView->bounds().width(), 1e6)).height();
}

bool KRReleaseCodeSection::canSelectCellatIndex(quint64, TableView *)
{
    return false;
}

void KRReleaseCodeSection::sendCodeByEmail()
{
    if (!KRMailComposeViewController::canSendMail()) {
        auto *alert = new KRDismissableAlertView(platform::localizedString(QStringLiteral("cOops")),
            platform::localizedString(QStringLiteral("cNeedToHaveValidEmail")), nullptr,
            platform::localizedString(QStringLiteral("cDismiss")), {});
        alert->show();
        return;
    }
    auto composer = std::make_shared<KRMailComposeViewController>();
    composer->setMessageBody(m_MSVJob ? m_MSVJob->releaseCode() : QString(), false);
    // The reference and the delegate are in place before the composer is asked to be shown, so its
    // finish callback finds a receiver.
    setMailComposeController(composer);
    notifyDelegateNeedsShowViewController(composer);
}

void KRReleaseCodeSection::mailComposeControllerDidFinish(
    KRMailComposeViewController *controller, KRMailComposeResult result, const platform::ErrorPtr &error)
{
    Q_UNUSED(controller);
    Q_UNUSED(result);
    Q_UNUSED(error);
    // The result is ignored, so every outcome ends alike. This may release the last reference to
    // the controller, so the controller argument must not be used below.
    setMailComposeController(nullptr);
    notifyDelegateShouldDismissContentViewController(true);
}
