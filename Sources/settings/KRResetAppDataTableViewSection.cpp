/*
 * Draws the reset button and runs the reset behind it. Choosing the row only opens a confirmation;
 * the work starts in the alert's callback, which clears the data, stops tracking, reloads the
 * table, tells the application and shows a timed message. All screens go through one UI pointer,
 * which leads either to an object the section owns or to one supplied by the caller.
 */
#include "KRResetAppDataTableViewSection.h"

#include "KRResetAppDataAlertUI.h"

#include "Sources/ui/KRUIBuilder.h"

#include "foundation/KRGATracker.h"
#include "foundation/KRResetAppDataHandler.h"
#include "platform/Bundle.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>

const QString KRResetAppDataTableViewSection::cellReuseIdentifier = QStringLiteral("KRResetAppDataCellIdentifier");

// The initialisers rely on the members' declaration order: m_ownUI is built before m_ui reads it.
// Capturing this is fine because the section owns the object that holds the callback.
KRResetAppDataTableViewSection::KRResetAppDataTableViewSection()
    : m_ownUI(std::make_unique<KRResetAppDataAlertUI>([this] { notifyDelegateNeedsReload(); }))
    , m_ui(m_ownUI.get())
{ }

KRResetAppDataTableViewSection::KRResetAppDataTableViewSection(KRResetAppDataSectionUI *ui)
    : m_ui(ui)
{ }

KRResetAppDataTableViewSection::~KRResetAppDataTableViewSection() = default;

qreal KRResetAppDataTableViewSection::cellHeightForRowIndex(quint64, platform::ui::TableView *)
{
    return 45;
}

platform::ui::TableViewCell *KRResetAppDataTableViewSection::cellForRowIndex(
    quint64 row, platform::ui::TableView *tableView)
{
    using platform::ui::TableViewCell;
    // With a single row, 0 is the only index that gets a cell.
    if (row >= numberOfRows())
        return nullptr;
    TableViewCell *cell = tableView ? tableView->dequeueReusableCellWithIdentifier(cellReuseIdentifier) : nullptr;
    // Colours, alignment and backgrounds are set once, when a cell is made; a reused cell arrives
    // with them and only needs its title.
    if (!cell) {
        cell = new TableViewCell(TableViewCell::Style::Default, cellReuseIdentifier);
        platform::ui::Label *label = cell->textLabel();
        label->setTextAlignment(platform::ui::TextAlignment::Center);
        label->setTextColor(Qt::white);
        label->setBackgroundColor(Qt::transparent);
        label->setAdjustsFontSizeToFitWidth(true);
        cell->setBackgroundView(
            new platform::ui::ImageView(KRUIBuilder::stretchableImage(normalBackgroundImageName())));
        cell->setSelectedBackgroundView(
            new platform::ui::ImageView(KRUIBuilder::stretchableImage(selectedBackgroundImageName())));
    }
    cell->textLabel()->setText(cellTitle());
    return cell;
}

QString KRResetAppDataTableViewSection::cellTitle() const
{
    return platform::localizedString(QStringLiteral("cResetAppDataTitle"));
}

// Null is returned on every path, because the alert is the whole answer to the tap. The screen hit
// is sent before the user decides, so cancelled attempts are counted under it too.
std::shared_ptr<platform::ui::ViewController> KRResetAppDataTableViewSection::contentViewControllerForRowAtIndex(
    quint64 row)
{
    if (row >= numberOfRows())
        return nullptr;
    KRGATracker::trackScreen(QStringLiteral("/settings/reset"));
    // The alert may outlive the section; a choice made after it is gone does nothing.
    QPointer<KRResetAppDataTableViewSection> self(this);
    m_ui->showAlert(platform::localizedString(QStringLiteral("cResetAppData")),
        platform::localizedString(QStringLiteral("cResetAppDataDescription")),
        platform::localizedString(QStringLiteral("cCancel")), platform::localizedString(QStringLiteral("cReset")),
        [self] {
            if (self)
                self->resetConfirmed();
        });
    return nullptr;
}

// The order matters: the data is reset before the table reloads and observers are notified, so
// both read the new state, and the message comes last.
void KRResetAppDataTableViewSection::resetConfirmed()
{
    KRGATracker::trackScreen(QStringLiteral("/settings/reset/reseting"));
    KRResetAppDataHandler::resetAppData();
    // Reported while tracking is still on, so it is the last hit sent.
    KRGATracker::trackScreen(QStringLiteral("/settings/reset/success"));
    KRGATracker::stopTracker();
    m_ui->notifyDelegateNeedsReload();
    platform::NotificationCenter::defaultCenter().postNotificationName(
        kKRApplicationDidResetSettingsNotification, QCoreApplication::instance());
    showDataHasBeenResetMessage();
}

void KRResetAppDataTableViewSection::showDataHasBeenResetMessage()
{
    m_ui->showActivity(platform::localizedString(QStringLiteral("cYourDataHasBeenReset")), QString());
    // The timer is a member so that it lives on after this call returns; a local one would be
    // destroyed before the 3000 ms had passed.
    m_messageTimer = std::make_unique<platform::Timer>(
        std::chrono::milliseconds(messageDisplayMilliseconds), false, [this] { m_ui->dismissActivity(); }, this);
    m_messageTimer->start();
}
