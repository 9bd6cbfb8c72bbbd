/*
 * Offers a single table row that leads out of the application instead of to another screen. The
 * row's cell is built on first request and handed to the base section, while this class keeps only
 * a weak pointer to it. Choosing the row tries the scanning link first and falls back to a store
 * address read from the user defaults.
 */
#include "KRNQScannersTableViewSection.h"

#include "Sources/settings/KRTonebridgeCrossPromoViewController.h"
#include "platform/Bundle.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

using platform::ui::TableViewCell;

KRNQScannersTableViewSection::KRNQScannersTableViewSection()
{
    setTitle(platform::localizedString(QStringLiteral("cLookingForScanning")));
}

KRNQScannersTableViewSection::~KRNQScannersTableViewSection() = default;

QUrl KRNQScannersTableViewSection::scanURL()
{
    return QUrl(QStringLiteral("devivivi://source/scan"));
}

QUrl KRNQScannersTableViewSection::storePageURL()
{
    return QUrl(platform::UserDefaults::standard().stringForKey(KRTonebridgeCrossPromoViewController::AppStoreURLKey));
}

TableViewCell *KRNQScannersTableViewSection::tonebridgeCell()
{
    // The QPointer turns null when the cell is deleted, so a later call builds a new cell instead
    // of returning a dangling pointer.
    if (!m_tonebridgeCell) {
        m_tonebridgeCell = new TableViewCell(TableViewCell::Style::Value1);
        m_tonebridgeCell->setAccessoryType(TableViewCell::AccessoryType::DisclosureIndicator);
        m_tonebridgeCell->textLabel()->setText(platform::localizedString(QStringLiteral("cUseTonebridge")));
        // The base keeps it across reloads and deletes it with the section.
        setCells({ m_tonebridgeCell });
    }
    return m_tonebridgeCell;
}

TableViewCell *KRNQScannersTableViewSection::cellForRowIndex(quint64 row, platform::ui::TableView *)
{
    return row == 0 ? tonebridgeCell() : nullptr;
}

std::shared_ptr<platform::ui::ViewController> KRNQScannersTableViewSection::contentViewControllerForRowAtIndex(
    quint64 row)
{
    if (row != 0)
        return nullptr;
    platform::ui::Application &application = platform::ui::Application::shared();
    // The link is opened only if the system reports something able to take it. With no stored
    // store address the fallback URL is empty, and choosing the row does nothing.
    if (application.canOpenURL(scanURL()))
        application.openURL(scanURL());
    else if (const QUrl store = storePageURL(); store.isValid() && !store.isEmpty())
        application.openURL(store);
    return nullptr;
}
