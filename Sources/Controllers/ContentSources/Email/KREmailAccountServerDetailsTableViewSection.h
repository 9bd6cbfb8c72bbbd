#pragma once

#include "KREmailAccountTableViewSection.h"

#include <QtCore/QPointer>

class KREmailAccountDisclosureHeaderView;

// Host name, port and SSL, folded under the "advanced options" header unless the account has no
// host name yet.
class KREmailAccountServerDetailsTableViewSection : public KREmailAccountTableViewSection
{
    Q_OBJECT

public:
    using KREmailAccountTableViewSection::KREmailAccountTableViewSection;
    ~KREmailAccountServerDetailsTableViewSection() override;

    QList<std::shared_ptr<KREmailAccountSectionElement>> elements() override;
    // 0 while folded.
    quint64 numberOfRows() const override;
    platform::ui::View *headerView() override;
    qreal heightForHeaderInTableView(platform::ui::TableView *tableView, qint64 sectionIndex) override;
    KREmailAccountDisclosureHeaderView *disclosureView();

private:
    QPointer<KREmailAccountDisclosureHeaderView> m_disclosureView;
};
