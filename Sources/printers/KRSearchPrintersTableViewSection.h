#pragma once

#include "KRPrintersListTableViewSection.h"

#include "Spoolcraft/PrintService/core/KRSearchPrintersList.h"

// The rows of a printer search: each cell shows what matched, with no swipe buttons.
class KRSearchPrintersTableViewSection : public KRPrintersListTableViewSection
{
    Q_OBJECT

public:
    explicit KRSearchPrintersTableViewSection(std::shared_ptr<KRSearchPrintersList> searchPrintersList);

    std::shared_ptr<KRSearchPrintersList> searchPrintersList() const { return m_searchPrintersList; }

    platform::ui::TableViewCell *cellForRowIndex(quint64 row, platform::ui::TableView *tableView) override;
    qreal cellHeightForRowIndex(quint64 row, platform::ui::TableView *tableView) override;

private:
    std::shared_ptr<KRSearchPrintersList> m_searchPrintersList;
};
