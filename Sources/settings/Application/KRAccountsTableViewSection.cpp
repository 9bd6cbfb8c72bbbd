/*
 * Supplies a settings section with two rows, e-mail accounts at row 0 and cloud accounts at row 1,
 * each showing how many there are and leading to a screen that manages them. The cells are made
 * together on first use and kept, while the counts are read anew for each row request. Row numbers
 * tie the cells, the counts and the screens together, so a change of order has to be made in all
 * of them.
 */
#include "KRAccountsTableViewSection.h"

#include "Sources/Controllers/ContentSources/Cloud/KRCloudAccountsHolderController.h"
#include "Sources/Controllers/ContentSources/Cloud/KRCloudAccountsManager.h"
#include "Sources/Controllers/ContentSources/Cloud/KRCloudContentSource.h"
#include "Sources/Controllers/ContentSources/Email/KREmailAccountsHolderController.h"
#include "Sources/Controllers/ContentSources/Email/KREmailAccountsManager.h"
#include "Sources/ui/KRGroupedTableViewUIBuilder.h"
#include "Sources/ui/KRTextSizableTableViewCell.h"
#include "Sources/ui/MPUIManager.h"
#include "platform/Bundle.h"
#include "platform/ui/Label.h"

using platform::ui::TableViewCell;

namespace {

// Zero gives an empty text, so a row without accounts shows no number; 3 gives "3".
QString accountsCountText(qsizetype count)
{
    return count > 0 ? QString::number(count) : QString();
}

// Registers the grouped table style under T's own meta object, so it applies to that holder class.
// A fresh builder for the current device is made on each call.
template <typename T> void registerAccountsHolderBuilder()
{
    MPUIManager::sharedManager().setUIBuilder(
        KRUIBuilder::initForDeviceIdiom<KRGroupedTableViewUIBuilder>(KRUIBuilder::currentDeviceIdiom()),
        &T::staticMetaObject);
}

} // namespace

KRAccountsTableViewSection::KRAccountsTableViewSection() = default;

KRAccountsTableViewSection::~KRAccountsTableViewSection() = default;

KRTextSizableTableViewCell *KRAccountsTableViewSection::makeCell(const QString &textKey)
{
    auto *cell = new KRTextSizableTableViewCell(TableViewCell::Style::Value1);
    cell->setAccessoryType(TableViewCell::AccessoryType::DisclosureIndicator);
    cell->textLabel()->setText(platform::localizedString(textKey));
    return cell;
}

void KRAccountsTableViewSection::makeCellsIfNeeded()
{
    // The cells are made and handed to the base as a pair, so asking for either one creates both.
    if (m_emailCell && m_cloudCell)
        return;
    m_emailCell = makeCell(QStringLiteral("cEmailAccounts"));
    m_cloudCell = makeCell(QStringLiteral("cCloudAccounts"));
    // The base keeps them across reloads and deletes them with the section.
    setCells({ m_emailCell, m_cloudCell });
}

KRTextSizableTableViewCell *KRAccountsTableViewSection::emailCell()
{
    makeCellsIfNeeded();
    return m_emailCell;
}

KRTextSizableTableViewCell *KRAccountsTableViewSection::cloudCell()
{
    makeCellsIfNeeded();
    return m_cloudCell;
}

QList<TableViewCell *> KRAccountsTableViewSection::cells() const
{
    // The cells are made lazily even when first asked for through this const method, hence the
    // cast.
    auto *self = const_cast<KRAccountsTableViewSection *>(this);
    return { self->emailCell(), self->cloudCell() };
}

QString KRAccountsTableViewSection::numberOfEmailAccounts()
{
    return accountsCountText(KREmailAccountsManager::sharedEmailAccountsManager().emailAccounts().size());
}

QString KRAccountsTableViewSection::numberOfCloudAccounts()
{
    return accountsCountText(KRCloudAccountsManager::favouriteAccounts().size());
}

TableViewCell *KRAccountsTableViewSection::cellForRowIndex(quint64 row, platform::ui::TableView *)
{
    // Read again on every request, so a return from an accounts screen shows the new count.
    if (row == 0) {
        // Going through emailCell() creates the cells if need be, which is why m_emailCell can be
        // returned directly afterwards.
        emailCell()->detailTextLabel()->setText(numberOfEmailAccounts());
        return m_emailCell;
    }
    if (row == 1) {
        cloudCell()->detailTextLabel()->setText(numberOfCloudAccounts());
        return m_cloudCell;
    }
    return nullptr;
}

std::shared_ptr<platform::ui::ViewController> KRAccountsTableViewSection::contentViewControllerForRowAtIndex(
    quint64 row)
{
    if (row == 0) {
        // The style is registered before the holder is made, so it is in place when the holder's
        // views are set up.
        registerAccountsHolderBuilder<KREmailAccountsHolderController>();
        // This factory's result is checked before use, and a null is passed on to the caller. The
        // cloud holder below comes from make_shared, which does not return null.
        auto holder = KREmailAccountsHolderController::create(&KREmailAccountsManager::sharedEmailAccountsManager());
        if (holder)
            holder->setAllowBrowsing(false);
        return holder;
    }
    if (row == 1) {
        registerAccountsHolderBuilder<KRCloudAccountsHolderController>();
        auto holder = std::make_shared<KRCloudAccountsHolderController>(KRCloudContentSource::defaultCloudAccountsManager());
        holder->setAllowBrowsing(false);
        return holder;
    }
    return nullptr;
}
