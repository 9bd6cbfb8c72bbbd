/*
 * Ties a release code cell, an optional tablet header and a mail composer to one table section.
 * Whether the message appears is settled at construction, and the header and its height follow
 * that flag. The views are held by QPointer because a view tree can delete them, while the
 * composer is shared and kept until it finishes or is replaced.
 */
#pragma once

#include "KRReleaseCodeWithMessageCell.h"

#include "Sources/ui/KRMailComposeViewController.h"
#include "Sources/ui/KRTableViewSection.h"

#include <QtCore/QPointer>

namespace platform::ui {
class Label;
class View;
} // namespace platform::ui

// The release code of a print-location job in one row, with a button that puts the code into a
// new mail; on tablets the location's important message stands beside it under two headings.
class KRReleaseCodeSection : public KRTableViewSection, public KRMailComposeViewControllerDelegate
{
    Q_OBJECT

public:
    static inline const QString CellIdentifier = QStringLiteral("KRReleaseCodeSectionCellIdentifier");

    KRReleaseCodeSection(const std::shared_ptr<OVJob> &job, const QString &message);
    ~KRReleaseCodeSection() override;

    const std::shared_ptr<OVJob> &MSVJob() const { return m_MSVJob; }
    bool shouldShowMessage() const { return m_shouldShowMessage; }
    // Null once the cell has been deleted elsewhere.
    KRReleaseCodeWithMessageCell *cell() const { return m_cell; }
    const std::shared_ptr<KRMailComposeViewController> &mailComposeController() const
    {
        return m_mailComposeController;
    }
    // Makes this section the new controller's delegate and detaches the previous one; null only
    // detaches.
    void setMailComposeController(const std::shared_ptr<KRMailComposeViewController> &controller);

    platform::ui::Label *getPrintOutLabel();
    platform::ui::Label *importantMessageLabel();
    platform::ui::View *headerView() override;
    void layoutHeaderView();

    qreal cellHeightForRowIndex(quint64 row, platform::ui::TableView *tableView) override;
    bool canSelectCellatIndex(quint64 row, platform::ui::TableView *tableView) override;
    qreal heightForHeaderInTableView(platform::ui::TableView *tableView, qint64 sectionIndex) override;

    void sendCodeByEmail();
    void mailComposeControllerDidFinish(
        KRMailComposeViewController *controller, KRMailComposeResult result, const platform::ErrorPtr &error) override;

    static QColor labelTextColor() { return QColor(76, 75, 78); }

private:
    // Width of one heading column for a header of the given width; never negative.
    qreal headingWidth(qreal width);

    std::shared_ptr<OVJob> m_MSVJob;
    bool m_shouldShowMessage = false;
    QPointer<KRReleaseCodeWithMessageCell> m_cell;
    QPointer<platform::ui::Label> m_getPrintOutLabel;
    QPointer<platform::ui::Label> m_importantMessageLabel;
    QPointer<platform::ui::View> m_headerView;
    QMetaObject::Connection m_headerFrameConnection;
    // The header size last laid out, compared so that a moved header is not laid out again.
    QSizeF m_headerSize;
    std::shared_ptr<KRMailComposeViewController> m_mailComposeController;
};
