/*
 * Fills a document's fields from a representation once, at construction; a null one sets none of
 * them, and an empty subject or a missing message gives the localized "cEmail" title.
 */
#include "KREmailMessageRepresentationDocumentInfo.h"

#include "KREmailMessageBase.h"

#include "platform/Bundle.h"

KREmailMessageRepresentationDocumentInfo::KREmailMessageRepresentationDocumentInfo(
    const KREmailMessageRepresentationBasePtr &representation)
    : m_representation(representation)
{
    if (!representation)
        return;
    setFile(representation->file());
    setMIMEType(representation->MIMEType());
    const QString subject = representation->emailMessage() ? representation->emailMessage()->subject() : QString();
    setTitle(subject.isEmpty() ? platform::localizedString(QStringLiteral("cEmail")) : subject);
}
