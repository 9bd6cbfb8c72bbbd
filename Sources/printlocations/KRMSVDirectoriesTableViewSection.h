#pragma once

#include "KRMSVDirectoriesList.h"

#include "Sources/printers/KRPrintersListTableViewSection.h"

// One directory row per directory list of a directories list.
class KRMSVDirectoriesTableViewSection : public KRPrintersListTableViewSection
{
    Q_OBJECT

public:
    explicit KRMSVDirectoriesTableViewSection(std::shared_ptr<KRMSVDirectoriesList> directoriesList);

    // The directory list of a row; none past the end.
    KRMSVDirectoryList::Ptr directoryListAtIndex(quint64 row) const;

    platform::ui::TableViewCell *cellForRowIndex(quint64 row, platform::ui::TableView *tableView) override;
    void updateCell(platform::ui::TableViewCell *cell, quint64 row) override;
    qreal cellHeightForRowIndex(quint64 row, platform::ui::TableView *tableView) override;

private:
    std::shared_ptr<KRMSVDirectoriesList> m_directoriesList;
};
