#pragma once

#include "KRPrintJobHistoryJob.h"

#include "Sources/ui/KRTableViewSection.h"

#include <QtCore/QPointer>

#include "Sources/ui/KRLinkLabel.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

// A record's state icon with its status texts and status link, shown as a section header
// without rows.
class KRJobStatusSection : public KRTableViewSection
{
    Q_OBJECT

public:
    // Null when the record has neither a status nor a detailed status text.
    static std::shared_ptr<KRJobStatusSection> sectionWithPrintJobHistoryJob(const KRPrintJobHistoryJobPtr &job);
    explicit KRJobStatusSection(const KRPrintJobHistoryJobPtr &job);
    ~KRJobStatusSection() override;

    const KRPrintJobHistoryJobPtr &job() const { return m_job; }

    // The image of a state code: "job_ok_icon", "job_error_icon" or "job_warn_icon".
    static QString statusImageNameForStateCode(quint64 stateCode);
    // Only web links open; a link of any other scheme is left out.
    static bool isOpenableStatusLink(const QUrl &url);

    // Built on first use.
    platform::ui::View *headerView() override;
    platform::ui::ImageView *statusImageView() const { return m_statusImageView; }
    platform::ui::Label *statusLabel() const { return m_statusLabel; }
    platform::ui::Label *detailedStatusLabel() const { return m_detailedStatusLabel; }
    KRLinkLabel *linkLabel() const { return m_linkLabel; }

    quint64 numberOfRows() const override { return 0; }
    bool canSelectCellatIndex(quint64, platform::ui::TableView *) override { return false; }
    // Lays the header out for the table's width and answers its height.
    qreal heightForHeaderInTableView(platform::ui::TableView *tableView, qint64 sectionIndex) override;
    void layoutViewsForWidth(qreal width);

private:
    KRPrintJobHistoryJobPtr m_job;
    QPointer<platform::ui::View> m_headerView;
    QPointer<platform::ui::ImageView> m_statusImageView;
    QPointer<platform::ui::Label> m_statusLabel;
    QPointer<platform::ui::Label> m_detailedStatusLabel;
    QPointer<KRLinkLabel> m_linkLabel;
};
