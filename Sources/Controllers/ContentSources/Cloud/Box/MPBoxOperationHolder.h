/*
 * Pairs a Box request with the id of what it serves, so that code holding the pair can tell which
 * item a request belongs to. Both values are set at construction and have no setters; a different
 * request or id needs a new holder.
 */
#pragma once

#include "BoxAPIClient.h"

// Ties a running Box request to the Box item it serves ("MPEventsOperationID" for the event
// stream).
class MPBoxOperationHolder
{
public:
    static inline const QString EventsOperationID = QStringLiteral("MPEventsOperationID");

    MPBoxOperationHolder(BoxAPIRequestPtr operation, QString boxModelID)
        : m_operation(std::move(operation))
        , m_boxModelID(std::move(boxModelID))
    { }
    static std::shared_ptr<MPBoxOperationHolder> boxOperationHolderWithOperation(
        const BoxAPIRequestPtr &operation, const QString &boxModelID)
    {
        return std::make_shared<MPBoxOperationHolder>(operation, boxModelID);
    }

    const BoxAPIRequestPtr &operation() const { return m_operation; }
    const QString &boxModelID() const { return m_boxModelID; }

private:
    BoxAPIRequestPtr m_operation;
    QString m_boxModelID;
};

using MPBoxOperationHolderPtr = std::shared_ptr<MPBoxOperationHolder>;
