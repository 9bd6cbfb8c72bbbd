/*
 * Fetches a message part through the client that its document carries and turns the client's
 * delegate reports into the loader's progress and finish calls. A load starts listening to the
 * client, aborts what the client was doing and requests the part; it ends through
 * onFinishLoadingDocumentWithError() or cancel(), both of which stop listening. Since a client may
 * report on other requests too, reports are matched against the current message and part, or
 * against the operation's name, before they count.
 */
#include "KREmailBodyPartDocumentLoader.h"

#include "KRErrorEmailClientError.h"

namespace {

class EmailBodyPartLoaderClass : public KRDocumentLoaderClass
{
public:
    bool canLoadDocument(const KRDocumentInfoPtr &documentInfo) const override
    {
        return KREmailBodyPartDocumentLoader::canLoadDocument(documentInfo);
    }
    std::shared_ptr<KRDocumentLoader> makeLoader() const override
    {
        return std::make_shared<KREmailBodyPartDocumentLoader>();
    }
};

// Registered by address, so it has to live as long as the program, and it is defined ahead of the
// registration that uses it.
const EmailBodyPartLoaderClass emailBodyPartLoaderClass;
const bool registeredKREmailBodyPartDocumentLoader = [] {
    KRDocumentLoader::registerLoaderClass(&emailBodyPartLoaderClass);
    return true;
}();

} // namespace

KREmailBodyPartDocumentLoader::~KREmailBodyPartDocumentLoader()
{
    // Without this the client would keep a pointer to a destroyed delegate.
    stopListening();
}

bool KREmailBodyPartDocumentLoader::canLoadDocument(const KRDocumentInfoPtr &documentInfo)
{
    return documentInfo && documentInfo->documentURL().scheme() == KREmailBodyPartDocumentInfo::Scheme;
}

KREmailBodyPartDocumentInfo *KREmailBodyPartDocumentLoader::currentEmailDocument() const
{
    // Gives null when there is no document or it is of another kind; the three getters below pass
    // that on as null.
    return dynamic_cast<KREmailBodyPartDocumentInfo *>(currentDocument().get());
}

KREmailClientPtr KREmailBodyPartDocumentLoader::emailClient() const
{
    const KREmailBodyPartDocumentInfo *document = currentEmailDocument();
    return document ? document->client() : nullptr;
}

KREmailMessageBasePtr KREmailBodyPartDocumentLoader::emailMessage() const
{
    const KREmailBodyPartDocumentInfo *document = currentEmailDocument();
    return document ? document->message() : nullptr;
}

KREmailMessageBodyPartBasePtr KREmailBodyPartDocumentLoader::bodyPart() const
{
    const KREmailBodyPartDocumentInfo *document = currentEmailDocument();
    return document ? document->bodyPart() : nullptr;
}

void KREmailBodyPartDocumentLoader::cancel()
{
    stopListening();
}

void KREmailBodyPartDocumentLoader::onStartLoadingDocument()
{
    KRDocumentLoaderBase::onStartLoadingDocument();
    const KREmailClientPtr client = emailClient();
    if (!client) {
        // Not a part of a message, or one without a client: nothing can fetch it.
        onFinishLoadingDocumentWithError(EmailClientError::unknownEmailClientError());
        return;
    }
    // Listening starts before the fetch, so a report made during the call itself is not lost. The
    // abort has to come before the fetch, or it would end the very request made here.
    m_listenedClient = client;
    client->addDelegate(this);
    client->abort();
    client->fetchEmailMessage(emailMessage(), bodyPart());
}

void KREmailBodyPartDocumentLoader::onFinishLoadingDocumentWithError(const platform::ErrorPtr &error)
{
    // Detaches before the base runs, so that a load started from the base's finish handling would
    // not lose its listener afterwards.
    stopListening();
    KRDocumentLoaderBase::onFinishLoadingDocumentWithError(error);
}

void KREmailBodyPartDocumentLoader::stopListening()
{
    // Uses the remembered client and not emailClient(), since the current document, or its client,
    // may have changed meanwhile. A second call does nothing.
    if (m_listenedClient)
        m_listenedClient->removeDelegate(this);
    m_listenedClient.reset();
}

bool KREmailBodyPartDocumentLoader::isCurrentPart(
    const KREmailMessageBasePtr &message, const KREmailMessageBodyPartBasePtr &part) const
{
    // Compares objects, not contents: another object for the same message does not match. Nothing
    // matches once listening has stopped.
    return m_listenedClient && message && part && message == emailMessage() && part == bodyPart();
}

void KREmailBodyPartDocumentLoader::emailClientFetchingEmailMessage(
    KREmailClient *, const KREmailMessageBasePtr &message, const KREmailMessageBodyPartBasePtr &part, double progress)
{
    if (isCurrentPart(message, part))
        notifyDidChangeProgress(float(progress), part->size());
}

void KREmailBodyPartDocumentLoader::emailClientDidFetchEmailMessage(
    KREmailClient *, const KREmailMessageBasePtr &message, const KREmailMessageBodyPartBasePtr &part)
{
    if (isCurrentPart(message, part))
        onFinishLoadingDocumentWithError(nullptr);
}

void KREmailBodyPartDocumentLoader::emailClientDidFailWithError(KREmailClient *, const KRErrorPtr &error)
{
    if (!m_listenedClient)
        return;
    // A failure names the operation it ended; one of another request is not this part's.
    if (error
        && EmailClientError::emailClientOperationName(*error) != KREmailClientOperation::FetchEmailMessageBodyPartName
        && !EmailClientError::emailClientOperationName(*error).isEmpty())
        return;
    // A missing error is replaced, because null passed to this method means success, as in
    // emailClientDidFetchEmailMessage(). A failure that names no operation is taken as this
    // part's.
    onFinishLoadingDocumentWithError(error ? error : EmailClientError::unknownEmailClientError());
}

void KREmailBodyPartDocumentLoader::emailClientDidInterruptWithError(KREmailClient *, const KRErrorPtr &error)
{
    // Only an interruption by the background ends the load; others leave it waiting for a further
    // report.
    if (m_listenedClient && error && error->domain() == EmailClientError::EmailClientErrorDomain
        && error->code() == EmailClientError::InterruptedByBackgroundError)
        onFinishLoadingDocumentWithError(error);
}
