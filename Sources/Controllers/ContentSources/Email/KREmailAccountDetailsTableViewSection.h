#pragma once

#include "KREmailAccountTableViewSection.h"

#include "Sources/ui/KRSegmentedControl.h"

#include <QtCore/QPointer>

// The account's own fields (chosen by the screen variants), under an IMAP/POP switch when the
// account may change its protocol.
class KREmailAccountDetailsTableViewSection : public KREmailAccountTableViewSection
{
    Q_OBJECT

public:
    static constexpr qreal HeaderWidth = 320;
    static constexpr qreal HeaderHeight = 60;

    using KREmailAccountTableViewSection::KREmailAccountTableViewSection;
    ~KREmailAccountDetailsTableViewSection() override;

    // Null when the account's protocol may not change.
    platform::ui::View *headerView() override;
    qreal heightForHeaderInTableView(platform::ui::TableView *tableView, qint64 sectionIndex) override;
    static qreal segmentControlHeight();
    static qreal segmentControlMinWidth();

    KRSegmentedControl *segmentedControl() const { return m_segmentedControl; }
    void changeProtocol(KRSegmentedControl *control);

private:
    QPointer<platform::ui::View> m_headerView;
    QPointer<KRSegmentedControl> m_segmentedControl;
};
