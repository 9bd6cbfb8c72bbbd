/*
 * Fills a table row from a document info: a picture, a title and a detail line with the page count
 * and file size. updateWithDocumentInfo collects the two numbers and hands them to detailText,
 * with 0 standing for a value that is unknown or not wanted. A row without a document is cleared.
 */
#include "KRPreviewHolderDocumentCell.h"

#include "documents/Factory/KRDocumentInfoThumbnailFactory.h"
#include "foundation/KRFile.h"
#include "foundation/NumberExtension.h"
#include "platform/Bundle.h"
#include "platform/FileManager.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

KRPreviewHolderDocumentCell::KRPreviewHolderDocumentCell(const QString &reuseIdentifier)
    : platform::ui::TableViewCell(Style::Subtitle, reuseIdentifier)
{ }

QString KRPreviewHolderDocumentCell::detailText(quint64 pages, quint64 size)
{
    if (pages && size) {
        return platform::localizedString(QStringLiteral("cPageSize"))
            .arg(pages)
            .arg(KRExtension::fileSizeStringRepresentation(size));
    }
    if (pages)
        return platform::localizedString(QStringLiteral("cPage")).arg(pages);
    if (size)
        return KRExtension::fileSizeStringRepresentation(size);
    return {};
}

void KRPreviewHolderDocumentCell::updateWithDocumentInfo(const KRDocumentInfoPtr &documentInfo)
{
    // Rows are reused, so a null document has to wipe what the previous one left.
    if (!documentInfo) {
        imageView()->setImage(QImage());
        textLabel()->setText(QString());
        detailTextLabel()->setText(QString());
        return;
    }
    imageView()->setImage(KRDocumentInfoThumbnailFactory::imageForDocumentInfo(*documentInfo, 1));
    textLabel()->setText(documentInfo->title());
    // The size stays 0, and so drops out of the detail line, when a step of the lookup below
    // yields nothing.
    quint64 size = 0;
    if (documentInfo->isFileDocumentInfo()) {
        if (const auto file = documentInfo->file()) {
            if (const auto attributes = file->fileAttributes())
                size = attributes->value(platform::FileManager::FileSize).toULongLong();
        }
    }
    // An image passes 0 pages, so its detail line is just the size.
    const quint64 pages = documentInfo->isImageDocumentInfo() ? 0 : documentInfo->numberOfPages();
    detailTextLabel()->setText(detailText(pages, size));
    setNeedsLayout();
}
