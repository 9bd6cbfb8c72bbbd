#include "KRResetAppDataTableViewSection.h"

#include "foundation/KRGATracker.h"
#include "foundation/KRResetAppDataHandler.h"
#include "platform/Bundle.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>

const QString KRResetAppDataTableViewSection::cellReuseIdentifier = QStringLiteral("KRResetAppDataCellIdentifier");

KRResetAppDataTableViewSection::KRResetAppDataTableViewSection(KRResetAppDataSectionUI *ui, QObject *parent)
    : QObject(parent)
    , m_ui(ui)
{ }

KRResetAppDataTableViewSection::~KRResetAppDataTableViewSection() = default;

double KRResetAppDataTableViewSection::cellHeightForRowIndex(int) const
{
    return 45;
}

QString KRResetAppDataTableViewSection::cellTitle() const
{
    return platform::localizedString(QStringLiteral("cResetAppDataTitle"));
}

void KRResetAppDataTableViewSection::contentViewControllerForRowAtIndex(int)
{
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
}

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
    m_messageTimer = std::make_unique<platform::Timer>(
        std::chrono::milliseconds(messageDisplayMilliseconds), false, [this] { m_ui->dismissActivity(); }, this);
    m_messageTimer->start();
}
