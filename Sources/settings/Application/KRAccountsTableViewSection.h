#pragma once

#include "Sources/ui/KRTableViewSection.h"

#include <QtCore/QPointer>

class KRTextSizableTableViewCell;

// The settings' accounts: one row for the e-mail accounts and one for the cloud storage accounts,
// each showing how many there are; both open their accounts holder with browsing off.
class KRAccountsTableViewSection : public KRTableViewSection
{
    Q_OBJECT

public:
    KRAccountsTableViewSection();
    ~KRAccountsTableViewSection() override;

    KRTextSizableTableViewCell *emailCell();
    KRTextSizableTableViewCell *cloudCell();

    // The counts as text; null when there is none.
    static QString numberOfEmailAccounts();
    static QString numberOfCloudAccounts();

    // Both rows' cells, made on first use.
    QList<platform::ui::TableViewCell *> cells() const override;
    quint64 numberOfRows() const override { return 2; }
    platform::ui::TableViewCell *cellForRowIndex(quint64 row, platform::ui::TableView *tableView) override;
    std::shared_ptr<platform::ui::ViewController> contentViewControllerForRowAtIndex(quint64 row) override;

private:
    static KRTextSizableTableViewCell *makeCell(const QString &textKey);
    void makeCellsIfNeeded();

    QPointer<KRTextSizableTableViewCell> m_emailCell;
    QPointer<KRTextSizableTableViewCell> m_cloudCell;
};
