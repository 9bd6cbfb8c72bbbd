#pragma once

#include "KREmailMessage.h"
#include "KRMIMEHeaders.h"

#include <QtCore/QHash>

#include <mutex>
#include <optional>

class KREmailBoxBase;
class KREmailMessageBase;
using KREmailMessageBasePtr = std::shared_ptr<KREmailMessageBase>;

// A message described by its top-level MIME headers; sender and receiver are read whenever the
// headers change, subject, date and ID on first use.
class KREmailMessageBase : public KREmailMessage
{
public:
    explicit KREmailMessageBase(const KRMIMEHeadersPtr &headers);
    ~KREmailMessageBase() override;

    const KRMIMEHeadersPtr &headers() const { return m_headers; }
    // The same headers again change nothing; subject, date and ID stay as first computed.
    void setHeaders(const KRMIMEHeadersPtr &headers);

    QString receiverAddress() const override { return m_receiverAddress; }
    QString senderName() const override { return m_senderName; }
    QString senderAddress() const override { return m_senderAddress; }
    QString subject() const override;
    QDateTime date() const override;
    QString ID() const override;
    quint64 index() const override { return m_index; }
    void setIndex(quint64 index) { m_index = index; }
    const QString &serverID() const { return m_serverID; }
    void setServerID(const QString &serverID) { m_serverID = serverID; }
    KREmailBox *emailBox() const override;
    KREmailBoxBase *emailBoxBase() const;
    // The box while it lives, held for the caller: what another thread uses (the box may go
    // on the main thread at any time).
    std::shared_ptr<KREmailBoxBase> retainedEmailBox() const;
    // Set and cleared by the box that holds the message.
    void setEmailBox(KREmailBoxBase *box);
    KREmailMessageBodyPartBasePtr body() const override { return m_body; }
    void setBody(const KREmailMessageBodyPartBasePtr &body) { m_body = body; }
    bool didFetchAdditionalInfo() const { return m_didFetchAdditionalInfo; }
    void setDidFetchAdditionalInfo(bool v) { m_didFetchAdditionalInfo = v; }
    bool didLoadBody() const override { return m_didLoadBody; }
    void setDidLoadBody(bool v) { m_didLoadBody = v; }
    bool isSeen() const override { return m_seen; }
    void setSeen(bool seen) override { m_seen = seen; }

    QSet<QString> contentMIMETypes() const override;
    QList<KREmailMessageBodyPartBasePtr> attachments() const override;
    QList<KREmailMessageBodyPartBasePtr> inlineImages() const override;

    // "text/html" when the message shows HTML or has inline images, else "text/plain".
    QString representationMIMEType() const;
    KREmailMessageRepresentationPtr representationWithMIMEType(const QString &MIMEType) override;
    KREmailMessageRepresentationPtr representation() override;

    QString description() const;

private:
    KRMIMEHeadersPtr m_headers;
    QString m_senderName, m_senderAddress, m_receiverAddress;
    mutable std::optional<QString> m_subject;
    mutable std::optional<QDateTime> m_date;
    mutable std::optional<QString> m_ID;
    quint64 m_index;
    QString m_serverID;
    mutable std::mutex m_emailBoxMutex;
    KREmailBoxBase *m_emailBox = nullptr;
    std::weak_ptr<KREmailBoxBase> m_retainableEmailBox;
    KREmailMessageBodyPartBasePtr m_body;
    QHash<QString, KREmailMessageRepresentationPtr> m_representations;
    bool m_didFetchAdditionalInfo = false;
    bool m_didLoadBody = false;
    bool m_seen = true;
};
