#pragma once

#include "KRMSVPrinterInfoTableViewSection.h"

#include "OVSection.h"

// One section of a print location's service description, a row per tag.
class KRMSVPrinterInfoSectionTableViewSection : public KRMSVPrinterTableViewSection
{
    Q_OBJECT

public:
    static inline const QString CellIdentifier = QStringLiteral("KRServiceSectionCellIdentifier");

    // None for a section without tags.
    static std::shared_ptr<KRMSVPrinterInfoSectionTableViewSection> create(const OVSectionPtr &section);

    explicit KRMSVPrinterInfoSectionTableViewSection(QList<std::shared_ptr<OVSectionTag>> tags)
        : m_tags(std::move(tags))
    { }

    // By their order in the section.
    const QList<std::shared_ptr<OVSectionTag>> &tags() const { return m_tags; }

    // The main line and the detail of a tag: label and text when it has both, else whichever it has
    // and no detail.
    static QPair<QString, QString> textsForTag(const OVSectionTag &tag);

    quint64 numberOfRows() const override { return quint64(m_tags.size()); }
    bool canSelectCellatIndex(quint64, platform::ui::TableView *) override { return false; }
    platform::ui::TableViewCell *cellForRowIndex(quint64 row, platform::ui::TableView *tableView) override;
    qreal cellHeightForRowIndex(quint64 row, platform::ui::TableView *tableView) override;

private:
    QList<std::shared_ptr<OVSectionTag>> m_tags;
};
