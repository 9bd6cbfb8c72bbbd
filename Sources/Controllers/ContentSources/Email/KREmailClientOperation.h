#pragma once

#include "KREmailClientProvider.h"

#include "foundation/KRSortedObjectsQueue.h"
#include "platform/Invocation.h"

#include <mutex>

class KREmailClientOperation;
using KREmailClientOperationPtr = std::shared_ptr<KREmailClientOperation>;

// One queued call of an e-mail client to its engine: a fresh ID (what the client's call returns),
// the captured call, a priority (higher runs first) and a name for error reports.
class KREmailClientOperation : public KRSortedObjectsQueueObject
{
public:
    using InvocationPtr = std::shared_ptr<platform::Invocation<KREmailClientProvider>>;

    static inline const QString VerifyAccountName = QStringLiteral("EmailClientOperationVerifyAccount");
    static inline const QString FetchEmailBoxesName = QStringLiteral("EmailClientOperationFetchEmailBoxes");
    static inline const QString FetchNumberOfMessagesName = QStringLiteral("EmailClientOperationFetchNumberOfMessages");
    static inline const QString FetchMessagesFromRangeName
        = QStringLiteral("EmailClientOperationFetchMessagesFromRange");
    static inline const QString SearchForMessagesName = QStringLiteral("EmailClientOperationSearchForMessages");
    static inline const QString FetchEmailMessageBodyName = QStringLiteral("EmailClientOperationFetchEmailMessageBody");
    static inline const QString FetchEmailMessageAdditionalInfoName
        = QStringLiteral("EmailClientOperationFetchEmailMessageAdditionalInfo");
    static inline const QString FetchEmailMessageBodyPartName
        = QStringLiteral("EmailClientOperationFetchEmailMessageBodyPart");

    explicit KREmailClientOperation(InvocationPtr invocation);

    const QString &ID() const { return m_ID; }
    const InvocationPtr &invocation() const { return m_invocation; }
    qint64 priority() const override;
    void setPriority(qint64 priority) override;
    // Read by the worker at any time.
    QString name() const;
    void setName(const QString &name);

private:
    const QString m_ID;
    const InvocationPtr m_invocation;
    mutable std::mutex m_mutex;
    qint64 m_priority = 0;
    QString m_name;
};
