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

QString accountsCountText(qsizetype count)
{
    return count > 0 ? QString::number(count) : QString();
}

template <typename T> void registerAccountsHolderBuilder()
{
    MPUIManager::sharedManager().setUIBuilder(
        KRUIBuilder::initForDeviceIdiom<KRGroupedTableViewUIBuilder>(KRUIBuilder::currentDeviceIdiom()),
        &T::staticMetaObject);
}

} // namespace

KRAccountsTableViewSection::KRAccountsTableViewSection() = default;

KRAccountsTableViewSection::~KRAccountsTableViewSection()
{
    // Cells the table does not hold are the section's own.
    for (TableViewCell *cell : { static_cast<TableViewCell *>(m_emailCell), static_cast<TableViewCell *>(m_cloudCell) })
        if (cell && !cell->parent())
            delete cell;
}

KRTextSizableTableViewCell *KRAccountsTableViewSection::makeCell(const QString &textKey)
{
    auto *cell = new KRTextSizableTableViewCell(TableViewCell::Style::Value1);
    cell->setAccessoryType(TableViewCell::AccessoryType::DisclosureIndicator);
    cell->textLabel()->setText(platform::localizedString(textKey));
    return cell;
}

KRTextSizableTableViewCell *KRAccountsTableViewSection::emailCell()
{
    if (!m_emailCell)
        m_emailCell = makeCell(QStringLiteral("cEmailAccounts"));
    return m_emailCell;
}

KRTextSizableTableViewCell *KRAccountsTableViewSection::cloudCell()
{
    if (!m_cloudCell)
        m_cloudCell = makeCell(QStringLiteral("cCloudAccounts"));
    return m_cloudCell;
}

QString KRAccountsTableViewSection::numberOfEmailAccounts()
{
    return accountsCountText(KREmailAccountsManager::sharedEmailAccountsManager().emailAccounts().size());
}

QString KRAccountsTableViewSection::numberOfCloudAccounts()
{
    return accountsCountText(KRCloudAccountsManager::favouriteAccounts().size());
}

QList<TableViewCell *> KRAccountsTableViewSection::cells() const
{
    auto *self = const_cast<KRAccountsTableViewSection *>(this);
    return { self->emailCell(), self->cloudCell() };
}

TableViewCell *KRAccountsTableViewSection::cellForRowIndex(quint64 row, platform::ui::TableView *)
{
    // Read again on every request, so a return from an accounts screen shows the new count.
    if (row == 0) {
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
        registerAccountsHolderBuilder<KREmailAccountsHolderController>();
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
