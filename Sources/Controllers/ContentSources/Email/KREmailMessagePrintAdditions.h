#pragma once

#include "KREmailBodyPartDocumentInfo.h"
#include "KREmailMessageRepresentationDocumentInfo.h"

#include "Sources/preview/KRContentPreviewController.h"

// A message, its chosen attachments or one attachment handed to the content preview.
namespace KREmailMessagePrintAdditions {

// The document of a representation: the web view showing an HTML page (loaded into it), else
// the representation's file. Null without a representation.
KRDocumentInfoPtr documentInfoForRepresentation(
    const KREmailMessageRepresentationPtr &representation, platform::WebView *webView);
KRContentPreviewControllerPtr contentPreviewControllerForRepresentation(
    const KREmailMessageRepresentationPtr &representation, platform::WebView *webView);
KRContentPreviewControllerPtr contentPreviewControllerForAttachment(const KREmailMessageBodyPartBasePtr &attachment,
    const KREmailMessageBasePtr &message, const KREmailClientPtr &client);
// The message's page first when a web view is given (the user chose the text), then one
// document per attachment, in order.
QList<KRDocumentInfoPtr> documentInfosForMessage(const KREmailMessageBasePtr &message, platform::WebView *webView,
    const QList<KREmailMessageBodyPartBasePtr> &attachments, const KREmailClientPtr &client);
KRContentPreviewControllerPtr contentPreviewControllerForMessage(const KREmailMessageBasePtr &message,
    platform::WebView *webView, const QList<KREmailMessageBodyPartBasePtr> &attachments,
    const KREmailClientPtr &client);

} // namespace KREmailMessagePrintAdditions
