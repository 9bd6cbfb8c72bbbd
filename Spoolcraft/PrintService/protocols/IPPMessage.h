#pragma once

#include "IPPAttributeGroup.h"

#include "platform/Error.h"

#include <QtCore/QByteArray>
#include <QtCore/QIODevice>
#include <QtCore/QList>
#include <QtCore/QVariantList>

#include <memory>

class IPPArchiver;
class IPPUnarchiver;
class IPPMessageKVCForwarder;

// What keyed access on a message answers: an attribute, or a forwarder for "@all", "@default" and
// "@supported".
struct IPPKeyedValue
{
    IPPAttributePtr attribute;
    std::shared_ptr<IPPMessageKVCForwarder> forwarder;
};

// An IPP request or response: operation id or status code, request id and ordered groups.
class IPPMessage : public platform::Coding
{
public:
    // Error domain and code of a failed keyed access.
    static inline const QString UndefinedKeyDomain = QStringLiteral("NSUnknownKeyException");

    IPPMessage() = default;
    IPPMessage(qint32 tag, qint32 requestId, const QList<IPPAttributeGroupPtr> &groups);
    virtual ~IPPMessage();

    qint32 tag() const { return m_tag; }
    void setTag(qint32 tag) { m_tag = tag; }
    qint32 requestId() const { return m_requestId; }
    void setRequestId(qint32 requestId) { m_requestId = requestId; }

    virtual QList<IPPAttributeGroupPtr> groups() const { return m_groups; }
    const QList<IPPAttributeGroupPtr> &mutableGroups() const { return m_groups; }
    void addGroup(const IPPAttributeGroupPtr &group);
    virtual QList<IPPAttributeGroupPtr> sortedGroupsForIPPCoding() const { return groups(); }

    QList<IPPAttributeGroupPtr> groupsWithName(const QString &pattern) const;
    IPPAttributeGroupPtr operationGroup() const;
    IPPAttributeGroupPtr subscriptionGroup() const;
    QList<IPPAttributeGroupPtr> printerGroups() const;
    QList<IPPAttributeGroupPtr> jobGroups() const;
    QList<IPPAttributeGroupPtr> notificationEventsGroups() const;
    QList<IPPAttributeGroupPtr> subscriptionGroups() const;
    QList<IPPAttributePtr> operationAttributes() const;
    QList<IPPAttributePtr> subscriptionAttributes() const;

    QList<IPPAttributePtr> attributesForKey(const QString &pattern) const;
    IPPAttributePtr attributeForKey(const QString &pattern) const;
    // Plain value of the first match; an invalid variant when none.
    QVariant attributeValueForKey(const QString &pattern) const;
    QVariantList attributeValuesForKey(const QString &pattern) const;
    QList<QList<IPPAttributePtr>> allAttributes() const;
    // One entry per group: its named values, or the null marker for a group without attributes.
    QVariantList allNamedValues() const;
    std::optional<QVariantMap> namedValues() const;

    // "@all", "@default", "@supported" give forwarders; any other key the first matching
    // attribute. Nothing and an undefined-key error when no attribute matches.
    IPPKeyedValue valueForUndefinedKey(const QString &key, platform::ErrorPtr *error = nullptr) const;

    // Keyed form: "tag", "request-id" and "groups".
    QString archiveClassName() const override { return QStringLiteral("IPPMessage"); }
    void encodeWithCoder(platform::KeyedArchiver &coder) const override;
    template <class M> static std::shared_ptr<M> decodeKeyed(platform::KeyedUnarchiver &coder);
    static std::shared_ptr<IPPMessage> decode(platform::KeyedUnarchiver &coder)
    {
        return decodeKeyed<IPPMessage>(coder);
    }

    bool isEqual(const IPPMessage &other) const;
    size_t hash() const;
    virtual QString description() const;

    // Binary form. Writing refuses a value that does not fit its field: empty data and an error.
    QByteArray dataRepresentation(platform::ErrorPtr *error = nullptr) const;
    bool writeToFileHandle(int fileDescriptor) const;
    bool writeToStream(QIODevice *stream) const;
    void encodeIPP(IPPArchiver &coder) const;
    // Reads header and groups; false (and the message unchanged) for malformed bytes.
    bool decodeIPP(IPPUnarchiver &coder);

    // The entry points that read a message: nothing for an empty source or malformed bytes.
    template <class M> static std::shared_ptr<M> messageWithDataRepresentation(const QByteArray &data);
    template <class M> static std::shared_ptr<M> messageWithStream(QIODevice *stream);
    template <class M> static std::shared_ptr<M> messageWithFileHandle(int fileDescriptor);
    static std::shared_ptr<IPPMessage> initWithDataRepresentation(const QByteArray &data)
    {
        return messageWithDataRepresentation<IPPMessage>(data);
    }

protected:
    // Runs after the groups were read, for kinds that keep views of them.
    virtual void didDecode() { }
    void setGroupsRead(QList<IPPAttributeGroupPtr> groups) { m_groups = std::move(groups); }
    static bool decodeFrom(std::unique_ptr<class IPPBytesReader> reader, IPPMessage &message);

private:
    qint32 m_tag = 0;
    qint32 m_requestId = 0;
    QList<IPPAttributeGroupPtr> m_groups;
};

// Answers keyed access on a message with lists of attributes.
class IPPMessageKVCForwarder
{
public:
    explicit IPPMessageKVCForwarder(std::shared_ptr<const IPPMessage> object)
        : m_object(std::move(object))
    { }
    virtual ~IPPMessageKVCForwarder() = default;
    static std::shared_ptr<IPPMessageKVCForwarder> forwarderWithObject(std::shared_ptr<const IPPMessage> object)
    {
        return std::make_shared<IPPMessageKVCForwarder>(std::move(object));
    }
    const std::shared_ptr<const IPPMessage> &object() const { return m_object; }
    virtual QList<IPPAttributePtr> valueForKey(const QString &key) const { return m_object->attributesForKey(key); }
    virtual QString description() const { return m_object->description(); }

protected:
    std::shared_ptr<const IPPMessage> m_object;
};

class IPPMessageKVCOperatorAllForwarder : public IPPMessageKVCForwarder
{
public:
    using IPPMessageKVCForwarder::IPPMessageKVCForwarder;
};

class IPPMessageKVCOperatorDefaultForwarder : public IPPMessageKVCForwarder
{
public:
    using IPPMessageKVCForwarder::IPPMessageKVCForwarder;
    QList<IPPAttributePtr> valueForKey(const QString &key) const override
    {
        return m_object->attributesForKey(key + QStringLiteral("-default"));
    }
    QString description() const override;
};

class IPPMessageKVCOperatorSupportedForwarder : public IPPMessageKVCForwarder
{
public:
    using IPPMessageKVCForwarder::IPPMessageKVCForwarder;
    QList<IPPAttributePtr> valueForKey(const QString &key) const override
    {
        return m_object->attributesForKey(key + QStringLiteral("-supported"));
    }
    QString description() const override;
};

#include "IPPBytesReader.h"

template <class M> std::shared_ptr<M> IPPMessage::messageWithDataRepresentation(const QByteArray &data)
{
    auto message = std::make_shared<M>();
    if (!decodeFrom(IPPBytesReader::readerWithData(data), *message))
        return nullptr;
    return message;
}

template <class M> std::shared_ptr<M> IPPMessage::messageWithStream(QIODevice *stream)
{
    auto message = std::make_shared<M>();
    if (!decodeFrom(IPPBytesReader::readerWithStream(stream), *message))
        return nullptr;
    return message;
}

template <class M> std::shared_ptr<M> IPPMessage::messageWithFileHandle(int fileDescriptor)
{
    auto message = std::make_shared<M>();
    if (!decodeFrom(IPPBytesReader::readerWithFileHandle(fileDescriptor), *message))
        return nullptr;
    return message;
}

template <class M> std::shared_ptr<M> IPPMessage::decodeKeyed(platform::KeyedUnarchiver &coder)
{
    auto message = std::make_shared<M>();
    message->setTag(qint32(coder.decodeInteger(QStringLiteral("tag"))));
    message->setRequestId(qint32(coder.decodeInteger(QStringLiteral("request-id"))));
    message->setGroupsRead(coder.decodeObjectsOfClass<IPPAttributeGroup>(QStringLiteral("groups")));
    static_cast<IPPMessage &>(*message).didDecode();
    return message;
}
