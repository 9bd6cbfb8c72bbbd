/*
 * Wraps a message's page and its attachments in document infos and hands them to a preview
 * controller. documentInfoForRepresentation() is the common step for the page, while attachments
 * get an info of their own kind. Callers have to expect null where there is no page to show,
 * except from the attachment function.
 */
#include "KREmailMessagePrintAdditions.h"

#include "KREmailMessageBase.h"

#include "platform/web/WebView.h"

namespace KREmailMessagePrintAdditions {

KRDocumentInfoPtr documentInfoForRepresentation(
    const KREmailMessageRepresentationPtr &representation, platform::WebView *webView)
{
    if (!representation)
        return nullptr;
    // An HTML page is shown through the web view, so it is loaded here and the info takes the
    // message's subject as title. If the message is already gone, the title stays empty.
    if (auto html = std::dynamic_pointer_cast<KREmailMessageHTMLRepresentation>(representation)) {
        auto info = std::make_shared<KRWebViewInfo>();
        info->setWebView(webView);
        html->loadToWebView(webView);
        info->setTitle(html->emailMessage() ? html->emailMessage()->subject() : QString());
        return info;
    }
    // Other representations are handed on as they are, provided they derive from the common base;
    // if not, the result is null.
    auto base = std::dynamic_pointer_cast<KREmailMessageRepresentationBase>(representation);
    return base ? std::make_shared<KREmailMessageRepresentationDocumentInfo>(base) : nullptr;
}

KRContentPreviewControllerPtr contentPreviewControllerForRepresentation(
    const KREmailMessageRepresentationPtr &representation, platform::WebView *webView)
{
    const KRDocumentInfoPtr info = documentInfoForRepresentation(representation, webView);
    return info ? KRContentPreviewController::contentPreviewWithDocumentInfo(info) : nullptr;
}

KRContentPreviewControllerPtr contentPreviewControllerForAttachment(const KREmailMessageBodyPartBasePtr &attachment,
    const KREmailMessageBasePtr &message, const KREmailClientPtr &client)
{
    // No attachment gives a controller with an empty list, not a null one.
    if (!attachment)
        return KRContentPreviewController::contentPreviewWithDocumentInfos({});
    const KRDocumentInfoPtr info = std::make_shared<KREmailBodyPartDocumentInfo>(attachment, message, client);
    return KRContentPreviewController::contentPreviewWithDocumentInfos({ info });
}

QList<KRDocumentInfoPtr> documentInfosForMessage(const KREmailMessageBasePtr &message, platform::WebView *webView,
    const QList<KREmailMessageBodyPartBasePtr> &attachments, const KREmailClientPtr &client)
{
    QList<KRDocumentInfoPtr> infos;
    // The page needs both a message and a web view, and is left out if the message has no
    // representation. The attachments are added in either case.
    if (message && webView) {
        if (const KRDocumentInfoPtr page = documentInfoForRepresentation(message->representation(), webView))
            infos.append(page);
    }
    for (const KREmailMessageBodyPartBasePtr &attachment : attachments)
        infos.append(std::make_shared<KREmailBodyPartDocumentInfo>(attachment, message, client));
    return infos;
}

KRContentPreviewControllerPtr contentPreviewControllerForMessage(const KREmailMessageBasePtr &message,
    platform::WebView *webView, const QList<KREmailMessageBodyPartBasePtr> &attachments, const KREmailClientPtr &client)
{
    // With no attachments the page is the sole document, so a missing web view, message or
    // representation gives null instead of an empty preview.
    if (attachments.isEmpty())
        return webView && message ? contentPreviewControllerForRepresentation(message->representation(), webView)
                                  : nullptr;
    return KRContentPreviewController::contentPreviewWithDocumentInfos(
        documentInfosForMessage(message, webView, attachments, client));
}

} // namespace KREmailMessagePrintAdditions
