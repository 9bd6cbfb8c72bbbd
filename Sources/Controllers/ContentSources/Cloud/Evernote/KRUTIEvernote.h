#pragma once

#include "documents/Types/KRUTI.h"

// The type of notes of the notes storage.
namespace KRUTIEvernote {

inline const QString EvernoteMIMEType = QStringLiteral("text/evernote");

KRUTIPtr evernoteUTI();
bool isEvernoteUTI(const KRUTIPtr &uti);

} // namespace KRUTIEvernote
