/*
 * Works out the title and type of a web document, before and after its file is fetched. Until the
 * file has a path, the title can come from the address.
 */
#include "documents/DocumentInfos/KRRemoteFileDocumentInfo.h"

#include <QtCore/QFileInfo>

KRRemoteFileDocumentInfo::KRRemoteFileDocumentInfo(const KRRemoteFileDocumentInfo &other)
    : KRFileDocumentInfo(other)
{ }

bool KRRemoteFileDocumentInfo::isLoaded() const
{
    const std::shared_ptr<KRFile> f = file();
    return f && !f->path().isEmpty();
}

QString KRRemoteFileDocumentInfo::title() const
{
    const QString fileTitle = KRFileDocumentInfo::title();
    if (!fileTitle.isEmpty())
        return fileTitle;
    const QString name = QFileInfo(m_documentURL.path()).completeBaseName();
    return name.isEmpty() ? QString() : name;
}

KRUTIPtr KRRemoteFileDocumentInfo::UTI() const
{
    const KRUTIPtr base = fileDocumentUTI();
    const KRUTIPtr fromFile = fileExtensionUTI();
    if (KRUTIEqual(base, fromFile))
        return base;
    // The file's extension overrules the stored type only when it names a printable type and the
    // stored one is missing or not printable.
    if (fromFile && fromFile->isPrintableUTI() && !(base && base->isPrintableUTI()))
        return fromFile;
    return base;
}
