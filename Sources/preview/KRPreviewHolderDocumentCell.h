#pragma once

#include "platform/ui/TableViewCell.h"

#include "documents/DocumentInfos/KRDocumentInfo.h"

// A row of the document list: the type icon, the title and the page count and file size.
class KRPreviewHolderDocumentCell : public platform::ui::TableViewCell
{
    Q_OBJECT

public:
    static inline const QString ReuseIdentifier = QStringLiteral("KRPreviewHolderListCellIdentifier");

    explicit KRPreviewHolderDocumentCell(const QString &reuseIdentifier = ReuseIdentifier);

    // The detail line for a page count and a file size; either may be 0 (not shown).
    static QString detailText(quint64 pages, quint64 size);

    void updateWithDocumentInfo(const KRDocumentInfoPtr &documentInfo);
};
