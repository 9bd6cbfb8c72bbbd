/*
 * Registers the note type as printable during static initialisation, and picks the document that
 * stands for a note: its rendered page or one that still has to load.
 */
#include "KREvernoteDocumentInfo.h"

#include "KREvernoteMessageHTMLRepresentation.h"
#include "KRUTIEvernote.h"

#include "documents/Types/KRUTIGroup.h"

namespace {
// Notes are printable wherever the printable group is asked.
const bool evernoteTypeRegistered = [] {
    KRUTIGroup::registerPrintableUTI(&KRUTIEvernote::evernoteUTI);
    return true;
}();
} // namespace

KREvernoteDocumentInfo::KREvernoteDocumentInfo(const MPEvernotePtr &note)
    : KRStorageContentPreviewDocumentInfo(note)
{
}

KRUTIPtr KREvernoteDocumentInfo::UTI() const
{
    return KRUTIEvernote::evernoteUTI();
}

namespace EvernoteDocumentInfoAdditions {

KRDocumentInfoPtr documentInfoForEvernote(const MPEvernotePtr &note, QObject *webView)
{
    if (!note)
        return nullptr;
    KRDocumentInfoPtr answer;
    const std::shared_ptr<KRHTMLInfo> page = KREvernoteMessageHTMLRepresentation::HTMLInfoForNote(*note);
    // Both are needed: a caller passing a null web view, as the preview of several notes does,
    // gets the loading document even when a page exists.
    if (page && webView) {
        page->setProperty(QVariant::fromValue(webView), KRDocumentInfo::WebViewKey);
        answer = page;
    } else {
        answer = std::make_shared<KREvernoteDocumentInfo>(note);
    }
    // Set after the choice, so both kinds of document carry the note's name.
    answer->setTitle(note->humanReadableName());
    return answer;
}

} // namespace EvernoteDocumentInfoAdditions
