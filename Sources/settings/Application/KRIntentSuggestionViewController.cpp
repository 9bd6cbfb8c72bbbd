/*
 * Fills a suggestion screen, once and in its constructor, with a document's thumbnail, file name
 * and size.
 */
#include "KRIntentSuggestionViewController.h"

#include "Sources/ui/ViewControllerFinderAdditions.h"
#include "documents/Factory/KRDocumentInfoThumbnailFactory.h"
#include "foundation/KRFile.h"
#include "foundation/NumberExtension.h"
#include "platform/ui/Label.h"

#include <QtCore/QFileInfo>

KRIntentSuggestionViewController::KRIntentSuggestionViewController(const KRDocumentInfoPtr &documentInfo)
{
    setContentAlignment(KRSuggestionAlignmentCenter);
    if (!documentInfo)
        return;
    setIcon(KRDocumentInfoThumbnailFactory::imageForDocumentInfo(*documentInfo, 0));
    const std::shared_ptr<KRFile> file = documentInfo->file();
    // A document without a file gives an empty path, and so an empty header.
    const QString path = file ? file->path() : QString();
    setHeader(QFileInfo(path).fileName());
    const QFileInfo info(path);
    // Without this test a missing file would be shown with a size of zero.
    if (info.isFile())
        setText(KRExtension::fileSizeStringRepresentation(quint64(info.size())));
}

qreal KRIntentSuggestionViewController::indentAfterView(platform::ui::View *view)
{
    // A null view gets 15, even while there is no header label; the header gets 0, so no space
    // follows it.
    return view && view == headerLabel() ? 0.0 : 15.0;
}

QSizeF KRIntentSuggestionViewController::contentViewMaxSize()
{
    return QSizeF(ViewControllerFinderAdditions::controllerWidthInColumn(this), view()->frame().height());
}
