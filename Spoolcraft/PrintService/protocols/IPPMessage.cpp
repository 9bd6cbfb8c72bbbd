/*
 * Reads and writes IPP messages and answers lookups by group or attribute name. Lookups,
 * comparison, description and encoding go through the virtual groups(), so a subclass can complete
 * its groups on first use, as IPPRequest does; for such a class even a const read may change the
 * object. Binary input passes through decodeFrom, decodeIPP and then didDecode, while output is
 * produced by encodeIPP and handed out by dataRepresentation. An IPPCodingError raised on the way
 * becomes false in decodeIPP and empty data plus an error in dataRepresentation.
 */
#include "IPPMessage.h"
#include "IPPListSupport.h"

#include "IPPArchiver.h"
#include "IPPUnarchiver.h"

#include <QtCore/QStringList>

#include <unistd.h>

#include <typeinfo>

IPPMessage::IPPMessage(qint32 tag, qint32 requestId, const QList<IPPAttributeGroupPtr> &groups)
    : m_tag(tag)
    , m_requestId(requestId)
    , m_groups(groups)
{ }

IPPMessage::~IPPMessage() = default;

void IPPMessage::addGroup(const IPPAttributeGroupPtr &group)
{
    // Loops over the groups call through the pointers without a test, so a null group must not
    // enter the list here.
    if (group)
        m_groups.append(group);
}

QList<IPPAttributeGroupPtr> IPPMessage::groupsWithName(const QString &pattern) const
{
    QList<IPPAttributeGroupPtr> found;
    for (const IPPAttributeGroupPtr &group : groups())
        if (IPPNameMatchesPattern(pattern, group->name()))
            found << group;
    return found;
}

IPPAttributeGroupPtr IPPMessage::operationGroup() const
{
    // value(0) yields a null pointer for an empty list, so callers must test the result. With
    // several matching groups the first one counts.
    return groupsWithName(IPPOperationGroup::IPPCodeName()).value(0);
}

IPPAttributeGroupPtr IPPMessage::subscriptionGroup() const
{
    return groupsWithName(IPPSubscriptionGroup::IPPCodeName()).value(0);
}

QList<IPPAttributeGroupPtr> IPPMessage::printerGroups() const
{
    return groupsWithName(IPPPrinterGroup::IPPCodeName());
}

QList<IPPAttributeGroupPtr> IPPMessage::jobGroups() const
{
    return groupsWithName(IPPJobGroup::IPPCodeName());
}

QList<IPPAttributeGroupPtr> IPPMessage::notificationEventsGroups() const
{
    return groupsWithName(IPPNotificationEventGroup::IPPCodeName());
}

QList<IPPAttributeGroupPtr> IPPMessage::subscriptionGroups() const
{
    return groupsWithName(IPPSubscriptionGroup::IPPCodeName());
}

QList<IPPAttributePtr> IPPMessage::operationAttributes() const
{
    const IPPAttributeGroupPtr group = operationGroup();
    return group ? group->attributes() : QList<IPPAttributePtr>();
}

QList<IPPAttributePtr> IPPMessage::subscriptionAttributes() const
{
    const IPPAttributeGroupPtr group = subscriptionGroup();
    return group ? group->attributes() : QList<IPPAttributePtr>();
}

QList<IPPAttributePtr> IPPMessage::attributesForKey(const QString &pattern) const
{
    QList<IPPAttributePtr> found;
    for (const IPPAttributeGroupPtr &group : groups())
        found << group->attributesForName(pattern);
    return found;
}

IPPAttributePtr IPPMessage::attributeForKey(const QString &pattern) const
{
    // Groups are searched in list order, so a name present in two groups resolves to the earlier
    // one.
    for (const IPPAttributeGroupPtr &group : groups())
        if (IPPAttributePtr attribute = group->attributeForName(pattern))
            return attribute;
    return nullptr;
}

QVariant IPPMessage::attributeValueForKey(const QString &pattern) const
{
    const IPPAttributePtr attribute = attributeForKey(pattern);
    if (!attribute || !attribute->value())
        return {};
    return attribute->value()->objectValue();
}

QVariantList IPPMessage::attributeValuesForKey(const QString &pattern) const
{
    QVariantList values;
    // An attribute without a value still adds an invalid variant, which keeps the result in step
    // with attributesForKey: three matches give three entries.
    for (const IPPAttributePtr &attribute : attributesForKey(pattern))
        values << (attribute->value() ? attribute->value()->objectValue() : QVariant());
    return values;
}

QList<QList<IPPAttributePtr>> IPPMessage::allAttributes() const
{
    QList<QList<IPPAttributePtr>> all;
    for (const IPPAttributeGroupPtr &group : groups())
        all << group->attributes();
    return all;
}

QVariantList IPPMessage::allNamedValues() const
{
    QVariantList all;
    for (const IPPAttributeGroupPtr &group : groups()) {
        const auto values = group->namedValues();
        all << (values ? QVariant(*values) : IPPNullMarker());
    }
    return all;
}

std::optional<QVariantMap> IPPMessage::namedValues() const
{
    const QList<IPPAttributeGroupPtr> list = groups();
    if (list.isEmpty())
        return std::nullopt;
    return list.first()->namedValues();
}

IPPKeyedValue IPPMessage::valueForUndefinedKey(const QString &key, platform::ErrorPtr *error) const
{
    // The forwarders hold a plain IPPMessage built from the current list, so they stay usable
    // after this object is gone and it need not be owned by a shared_ptr. Groups added here later
    // are not seen, but the group objects themselves are shared.
    const auto snapshot = std::make_shared<const IPPMessage>(m_tag, m_requestId, groups());
    if (key == QLatin1String("@all"))
        return { nullptr, std::make_shared<IPPMessageKVCOperatorAllForwarder>(snapshot) };
    if (key == QLatin1String("@default"))
        return { nullptr, std::make_shared<IPPMessageKVCOperatorDefaultForwarder>(snapshot) };
    if (key == QLatin1String("@supported"))
        return { nullptr, std::make_shared<IPPMessageKVCOperatorSupportedForwarder>(snapshot) };
    if (IPPAttributePtr attribute = attributeForKey(key))
        return { attribute, nullptr };
    platform::setError(error, platform::makeError(UndefinedKeyDomain, 0, QStringLiteral("Undefined key: %1").arg(key)));
    return {};
}

bool IPPMessage::isEqual(const IPPMessage &other) const
{
    // typeid compares the dynamic types, so an IPPRequest never equals a plain IPPMessage with the
    // same contents.
    if (typeid(*this) != typeid(other) || m_tag != other.m_tag || m_requestId != other.m_requestId)
        return false;
    return IPPListSupport::elementsEqual(groups(), other.groups());
}

size_t IPPMessage::hash() const
{
    // Tag and request id are left out, so messages that differ only there share a hash; isEqual
    // tells them apart. Two groups hashing to 5 and 7 give 5 * 31 + 7 = 162, and swapping them
    // gives another result.
    return IPPListSupport::combinedHash(groups());
}

QString IPPMessage::description() const
{
    QStringList parts;
    for (const IPPAttributeGroupPtr &group : groups())
        parts << group->description();
    return QStringLiteral("(%1)").arg(parts.join(QStringLiteral(",\n")));
}

void IPPMessage::encodeIPP(IPPArchiver &coder) const
{
    // The field has 16 bits and may be given signed or unsigned: -1 and 0xFFFF produce the same
    // bytes, while 0x10000 throws before anything is written.
    if (m_tag < -0x8000 || m_tag > 0xFFFF)
        throw IPPCodingError(
            IPPCodingError::Range, QStringLiteral("Operation or status code does not fit: %1").arg(m_tag));
    coder.ipp_encodeByte(1);
    coder.ipp_encodeByte(1);
    coder.ipp_encodeInt16(qint16(m_tag));
    coder.ipp_encodeInt32(m_requestId);
    // The virtual call lets a subclass choose the order on the wire; IPPRequest sorts by tag here.
    for (const IPPAttributeGroupPtr &group : sortedGroupsForIPPCoding()) {
        coder.ipp_encodeByte(qint8(group->tag()));
        for (const IPPAttributePtr &attribute : group->attributes())
            attribute->encodeIPP(coder);
    }
    // Tag 3 ends the attribute section in IPP; a reader takes whatever follows as document data.
    coder.ipp_encodeByte(3);
}

bool IPPMessage::decodeIPP(IPPUnarchiver &coder)
{
    try {
        const int major = coder.ipp_decodeByte();
        const int minor = coder.ipp_decodeByte();
        // Version 1.0 gives 256 and is refused, 1.1 gives 257 and passes.
        if (major * 256 + minor <= 0x0100)
            return false;
        // The operation id or status code is an unsigned 16-bit field.
        const qint32 tag = quint16(coder.ipp_decodeInt16());
        const qint32 requestId = coder.ipp_decodeInt32();
        QList<IPPAttributeGroupPtr> groups = coder.decodeIPPGroups();
        // Members are assigned only after all reads have succeeded, so an exception above leaves
        // the message as it was.
        m_tag = tag;
        m_requestId = requestId;
        m_groups = groups;
        return true;
    } catch (const IPPCodingError &) {
        return false;
    }
}

bool IPPMessage::decodeFrom(std::unique_ptr<IPPBytesReader> reader, IPPMessage &message)
{
    if (!reader)
        return false;
    IPPUnarchiver coder(std::move(reader));
    if (!message.decodeIPP(coder))
        return false;
    // Must follow a successful decode, because overrides work on the groups just stored.
    message.didDecode();
    return true;
}

QByteArray IPPMessage::dataRepresentation(platform::ErrorPtr *error) const
{
    QByteArray data;
    IPPArchiver coder(&data);
    try {
        encodeIPP(coder);
    } catch (const IPPCodingError &failure) {
        const QString domain = failure.kind() == IPPCodingError::InvalidArgument ? IPPValueErrors::InvalidArgumentDomain
                                                                                 : IPPValueErrors::RangeDomain;
        platform::setError(error, platform::makeError(domain, 0, failure.text()));
        // Bytes encoded before the failure are dropped. A finished message holds at least its
        // header and end tag, so the writers below can take empty data as failure.
        return {};
    }
    return data;
}

bool IPPMessage::writeToFileHandle(int fileDescriptor) const
{
    const QByteArray data = dataRepresentation();
    if (data.isEmpty() || fileDescriptor < 0)
        return false;
    qsizetype written = 0;
    while (written < data.size()) {
        // write may accept fewer bytes than offered, so the loop continues from the count reached.
        // A failure midway returns false although earlier bytes have already gone out.
        const ssize_t n = ::write(fileDescriptor, data.constData() + written, size_t(data.size() - written));
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

bool IPPMessage::writeToStream(QIODevice *stream) const
{
    const QByteArray data = dataRepresentation();
    if (data.isEmpty() || !stream)
        return false;
    return stream->write(data) == data.size();
}

QString IPPMessageKVCOperatorDefaultForwarder::description() const
{
    QStringList parts;
    for (const IPPAttributePtr &attribute : m_object->attributesForKey(QStringLiteral("*-default*")))
        parts << attribute->description();
    return QStringLiteral("(%1)").arg(parts.join(QStringLiteral(", ")));
}

QString IPPMessageKVCOperatorSupportedForwarder::description() const
{
    QStringList parts;
    for (const IPPAttributePtr &attribute : m_object->attributesForKey(QStringLiteral("*-supported*")))
        parts << attribute->description();
    return QStringLiteral("(%1)").arg(parts.join(QStringLiteral(", ")));
}

void IPPMessage::encodeWithCoder(platform::KeyedArchiver &coder) const
{
    // The key strings must match those in decodeKeyed. Going through groups() archives a request
    // together with its mandatory attributes, and didDecode later keeps them from being added
    // twice.
    coder.encodeInteger(m_tag, QStringLiteral("tag"));
    coder.encodeInteger(m_requestId, QStringLiteral("request-id"));
    coder.encodeObjects(groups(), QStringLiteral("groups"));
}

namespace {
// The constant exists so that its initializer registers the class during static initialization.
const bool keyedMessageRegistered = [] {
    platform::KeyedUnarchiver::registerClass<IPPMessage>(QStringLiteral("IPPMessage"));
    return true;
}();
} // namespace
