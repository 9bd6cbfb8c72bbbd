#pragma once

#include "KREmailClient.h"

#include "documents/DocumentInfos/KRFileDocumentInfo.h"

class KREmailBodyPartDocumentInfo;
using KREmailBodyPartDocumentInfoPtr = std::shared_ptr<KREmailBodyPartDocumentInfo>;

// One MIME part of a message on its way to the preview: its file is the part's local file,
// fetched on demand through the account's client, and its address names the part as
// "email://host:port/PROTOCOL/mailbox/message/part".
class KREmailBodyPartDocumentInfo : public KRFileDocumentInfo
{
public:
    static inline const QString Scheme = QStringLiteral("email");

    KREmailBodyPartDocumentInfo(const KREmailMessageBodyPartBasePtr &bodyPart, const KREmailMessageBasePtr &message,
        const KREmailClientPtr &client);

    // Made anew from the client's account, the message and the part each time.
    QUrl documentURL() const override;
    bool isRemoteDocumentInfo() const override { return true; }
    std::shared_ptr<KRFile> file() const override;
    bool isLoaded() const override;
    // A readable file of the part's type, or a part that can still be fetched.
    bool isValid() const override;

    const KREmailMessageBodyPartBasePtr &bodyPart() const { return m_bodyPart; }
    void setBodyPart(const KREmailMessageBodyPartBasePtr &bodyPart) { m_bodyPart = bodyPart; }
    const KREmailMessageBasePtr &message() const { return m_message; }
    void setMessage(const KREmailMessageBasePtr &message) { m_message = message; }
    const KREmailClientPtr &client() const { return m_client; }
    void setClient(const KREmailClientPtr &client) { m_client = client; }

protected:
    KREmailBodyPartDocumentInfo(const KREmailBodyPartDocumentInfo &other) = default;
    KRDocumentInfoPtr makeCopy() const override { return KRDocumentInfoPtr(new KREmailBodyPartDocumentInfo(*this)); }

private:
    // The file checks of the base read its own file: keep it the part's.
    void syncFile() const;

    KREmailMessageBodyPartBasePtr m_bodyPart;
    KREmailMessageBasePtr m_message;
    KREmailClientPtr m_client;
};
