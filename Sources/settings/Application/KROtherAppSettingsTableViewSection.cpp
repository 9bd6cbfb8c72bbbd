/*
 * Fills a three-row table section and creates the screen behind each row. The introduction needs
 * more care than the other two: the section keeps a shared reference to it and acts as its
 * delegate, so that it learns when the flow is about to close. That link is undone in three
 * places: when the flow closes, when the row is chosen again, and when the section is destroyed.
 */
#include "KROtherAppSettingsTableViewSection.h"

#include "Sources/settings/KRDiagnosticViewController.h"
#include "Sources/ui/GBInformationViewController.h"
#include "Sources/ui/KRNavigationController.h"
#include "Sources/ui/MPUIBuilder.h"
#include "platform/Bundle.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

using platform::ui::TableViewCell;

const QString KROtherAppSettingsTableViewSection::cellReuseIdentifier
    = QStringLiteral("KROtherAppSettingsCellIdentifier");

KROtherAppSettingsTableViewSection::KROtherAppSettingsTableViewSection() = default;

KROtherAppSettingsTableViewSection::~KROtherAppSettingsTableViewSection()
{
    // The flow is shared and may outlive this section, so its pointer back here must be cleared. A
    // delegate set by someone else in the meantime is left alone.
    if (m_welcomeScreenController && m_welcomeScreenController->delegate() == this)
        m_welcomeScreenController->setDelegate(nullptr);
}

TableViewCell *KROtherAppSettingsTableViewSection::cellForRowIndex(quint64 row, platform::ui::TableView *tableView)
{
    TableViewCell *cell = tableView ? tableView->dequeueReusableCellWithIdentifier(cellReuseIdentifier) : nullptr;
    if (!cell)
        cell = new TableViewCell(TableViewCell::Style::Default, cellReuseIdentifier);
    // Alignment, background and text are set on reused cells too, as a dequeued cell may last have
    // shown another row.
    cell->textLabel()->setTextAlignment(platform::ui::TextAlignment::Center);
    cell->textLabel()->setBackgroundColor(Qt::transparent);
    // The starting value serves row 2; the branches below replace it for rows 0 and 1.
    QString key = QStringLiteral("cLegalAndPrivacy");
    if (row == 0)
        key = QStringLiteral("cViewIntroAgain");
    else if (row == 1)
        key = QStringLiteral("cDiagnosticsAndUsage");
    cell->textLabel()->setText(platform::localizedString(key));
    return cell;
}

std::shared_ptr<platform::ui::ViewController> KROtherAppSettingsTableViewSection::contentViewControllerForRowAtIndex(
    quint64 row)
{
    if (row == 0) {
        // An earlier introduction is detached before it is replaced, so its closing can no longer
        // report to this section.
        if (m_welcomeScreenController)
            m_welcomeScreenController->setDelegate(nullptr);
        m_welcomeScreenController = KRWelcomeScreenController::welcomeScreenController();
        m_welcomeScreenController->setDelegate(this);
        if (MPUIBuilder::isTablet())
            return m_welcomeScreenController;
        return std::make_shared<KRNavigationController>(m_welcomeScreenController);
    }
    if (row == 1)
        return std::make_shared<KRDiagnosticViewController>();
    if (row == 2)
        return GBInformationViewController::create();
    return nullptr;
}

void KROtherAppSettingsTableViewSection::willDismissWelcomeScreens(KRWelcomeScreenController *controller)
{
    // Only the flow held now counts; a call from any other controller must not release it.
    if (!m_welcomeScreenController || m_welcomeScreenController.get() != controller)
        return;
    // Has to precede the move below, which empties the member.
    m_welcomeScreenController->setDelegate(nullptr);
    // The flow is closing itself; it is let go once that call has returned.
    QMetaObject::invokeMethod(
        this, [flow = std::move(m_welcomeScreenController)]() mutable { flow.reset(); }, Qt::QueuedConnection);
}
