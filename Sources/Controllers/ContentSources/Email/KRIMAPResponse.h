#pragma once

#include "KRIMAPBodyStructure.h"
#include "KRIMAPEnvelope.h"

#include <QtCore/QStringList>

// The lines a server sent during one command. Literals ("{n}" and n octets on the following lines)
// are read into their line as quoted strings, so a line holds one whole response.
class KRIMAPResponse
{
public:
    explicit KRIMAPResponse(const QString &responseString);
    virtual ~KRIMAPResponse() = default;

    const QString &responseString() const { return m_responseString; }
    // One entry per response line, literals included in their line.
    const QStringList &responseComponents() const { return m_responseComponents; }

private:
    QString m_responseString;
    QStringList m_responseComponents;
};

// One untagged FETCH response.
struct KRIMAPFetchResponseComponent
{
    QString ID; // message sequence number
    QString UID;
    KRIMAPBodyStructurePtr bodyStructure;
    KRIMAPEnvelopePtr envelope;
};
using KRIMAPFetchResponseComponentPtr = std::shared_ptr<KRIMAPFetchResponseComponent>;

// The FETCH responses of a response text, in order. Other untagged responses (EXISTS, OK, FLAGS
// updates...) are not fetch data and are left out; callers pair components with messages by
// sequence number or UID, never by position in the text.
class KRIMAPFetchResponse : public KRIMAPResponse
{
public:
    explicit KRIMAPFetchResponse(const QString &responseString);

    const QList<KRIMAPFetchResponseComponentPtr> &fetchResponseComponents() const { return m_components; }
    KRIMAPFetchResponseComponentPtr componentWithID(const QString &sequenceNumber) const;
    KRIMAPFetchResponseComponentPtr componentWithUID(const QString &UID) const;

private:
    QList<KRIMAPFetchResponseComponentPtr> m_components;
};
