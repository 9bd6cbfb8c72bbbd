#pragma once

#include "MPEvernote.h"

#include "Sources/Controllers/ContentSources/Cloud/KRStorageContentPreviewDocumentInfo.h"

class QObject;

// A note on its way to the preview before it is rendered: loading it renders it through the
// storage. Notes count as printable everywhere.
class KREvernoteDocumentInfo : public KRStorageContentPreviewDocumentInfo
{
public:
    explicit KREvernoteDocumentInfo(const MPEvernotePtr &note);

    KRUTIPtr UTI() const override;
    bool isValid() const override { return isLoaded(); }

protected:
    KREvernoteDocumentInfo(const KREvernoteDocumentInfo &other) = default;
    KRDocumentInfoPtr makeCopy() const override { return KRDocumentInfoPtr(new KREvernoteDocumentInfo(*this)); }
};

namespace EvernoteDocumentInfoAdditions {

// The note's rendered page carrying the web view when both are there; otherwise a note document
// that renders on loading. Titled with the note's name.
KRDocumentInfoPtr documentInfoForEvernote(const MPEvernotePtr &note, QObject *webView);

} // namespace EvernoteDocumentInfoAdditions
