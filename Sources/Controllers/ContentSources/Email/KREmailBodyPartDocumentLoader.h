#pragma once

#include "KREmailBodyPartDocumentInfo.h"

#include "documents/Loaders/KRDocumentLoaderBase.h"

// Loads the parts of e-mail messages ("email" documents) through each document's own client.
// It listens to the client only while one of its documents loads, and takes only the reports
// about that document's message and part.
class KREmailBodyPartDocumentLoader : public KRDocumentLoaderBase, public KREmailClientDelegate
{
public:
    ~KREmailBodyPartDocumentLoader() override;

    static bool canLoadDocument(const KRDocumentInfoPtr &documentInfo);

    // Stops listening; a download already under way completes the part in the client.
    void cancel() override;

    KREmailBodyPartDocumentInfo *currentEmailDocument() const;
    KREmailClientPtr emailClient() const;
    KREmailMessageBasePtr emailMessage() const;
    KREmailMessageBodyPartBasePtr bodyPart() const;

    void emailClientFetchingEmailMessage(KREmailClient *, const KREmailMessageBasePtr &message,
        const KREmailMessageBodyPartBasePtr &part, double progress) override;
    void emailClientDidFetchEmailMessage(
        KREmailClient *, const KREmailMessageBasePtr &message, const KREmailMessageBodyPartBasePtr &part) override;
    void emailClientDidFailWithError(KREmailClient *, const KRErrorPtr &error) override;
    void emailClientDidInterruptWithError(KREmailClient *, const KRErrorPtr &error) override;

protected:
    void onStartLoadingDocument() override;
    void onFinishLoadingDocumentWithError(const platform::ErrorPtr &error) override;

private:
    bool isCurrentPart(const KREmailMessageBasePtr &message, const KREmailMessageBodyPartBasePtr &part) const;
    void stopListening();

    // The client listened to while a document loads.
    KREmailClientPtr m_listenedClient;
};
