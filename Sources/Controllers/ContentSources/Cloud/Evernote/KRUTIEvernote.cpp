/*
 * Looks up the notes' type by its MIME type; a missing type on either side never matches.
 */
#include "KRUTIEvernote.h"

namespace KRUTIEvernote {

KRUTIPtr evernoteUTI()
{
    return KRUTI::UTIWithMIMEType(EvernoteMIMEType);
}

bool isEvernoteUTI(const KRUTIPtr &uti)
{
    const KRUTIPtr notes = evernoteUTI();
    return uti && notes && uti->isEqualToUTI(notes);
}

} // namespace KRUTIEvernote
