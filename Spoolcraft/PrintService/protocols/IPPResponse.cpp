/*
 * Builds IPP responses and reads names, times, flags and queue lists out of them. One table turns
 * status codes into names, and both the error objects and the success and failure tests rest on
 * those names. The readers look up groups or attributes by name and convert their plain values.
 * Missing data comes back as an invalid QVariant, nullopt, zero or the epoch, depending on the
 * method, so check which one applies before using a result. A constant at the end registers the
 * class for keyed decoding.
 */
#include "IPPResponse.h"

#include <QtCore/QLocale>
#include <QtCore/QSet>
#include <QtCore/QTimeZone>

// IPP wants the charset and the natural language as the first two attributes of the operation
// group, in this order. Anything else, such as "status-message", has to be added after them.
IPPResponse::IPPResponse(qint32 statusCode)
    : IPPMessage(statusCode, 1, {})
{
    IPPAttributeGroupPtr group = IPPAttributeGroup::operationGroup();
    group->addAttribute(IPPAttribute::attributeWithValue(
        IPPValue::charset(QStringLiteral("utf-8")), QStringLiteral("attributes-charset")));
    group->addAttribute(IPPAttribute::attributeWithValue(
        IPPValue::naturalLanguage(QLocale::system().name()), QStringLiteral("attributes-natural-language")));
    addGroup(group);
}

// Built once, on the first call, even with several threads, and handed out by reference. The
// beginnings of the names matter: successfulOk(), clientError() and serverError() compare them, so
// a new entry needs the right prefix.
const QHash<qint32, QString> &IPPResponse::ippStatusToNameSpec()
{
    static const QHash<qint32, QString> table = {
        { 0x0000, QStringLiteral("successful-ok") },
        { 0x0001, QStringLiteral("successful-ok-ignored-or-substituted-attributes") },
        { 0x0002, QStringLiteral("successful-ok-conflicting-attributes") },
        { 0x0003, QStringLiteral("successful-ok-ignored-subscriptions") },
        { 0x0004, QStringLiteral("successful-ok-ignored-notifications") },
        { 0x0005, QStringLiteral("successful-ok-too-many-events") },
        { 0x0006, QStringLiteral("successful-ok-but-cancel-subscription") },
        { 0x0007, QStringLiteral("successful-ok-events-complete") },
        { 0x0400, QStringLiteral("client-error-bad-request") },
        { 0x0401, QStringLiteral("client-error-forbidden") },
        { 0x0402, QStringLiteral("client-error-not-authenticated") },
        { 0x0403, QStringLiteral("client-error-not-authorized") },
        { 0x0404, QStringLiteral("client-error-not-possible") },
        { 0x0405, QStringLiteral("client-error-timeout") },
        { 0x0406, QStringLiteral("client-error-not-found") },
        { 0x0407, QStringLiteral("client-error-gone") },
        { 0x0408, QStringLiteral("client-error-request-entity-too-large") },
        { 0x0409, QStringLiteral("client-error-request-value-too-long") },
        { 0x040A, QStringLiteral("client-error-document-format-not-supported") },
        { 0x040B, QStringLiteral("client-error-attributes-or-values-not-supported") },
        { 0x040C, QStringLiteral("client-error-uri-scheme-not-supported") },
        { 0x040D, QStringLiteral("client-error-charset-not-supported") },
        { 0x040E, QStringLiteral("client-error-conflicting-attributes") },
        { 0x040F, QStringLiteral("client-error-compression-not-supported") },
        { 0x0410, QStringLiteral("client-error-compression-error") },
        { 0x0411, QStringLiteral("client-error-document-format-error") },
        { 0x0412, QStringLiteral("client-error-document-access-error") },
        { 0x0413, QStringLiteral("client-error-attributes-not-settable") },
        { 0x0414, QStringLiteral("client-error-ignored-all-subscriptions") },
        { 0x0415, QStringLiteral("client-error-too-many-subscriptions") },
        { 0x0416, QStringLiteral("client-error-ignored-all-notifications") },
        { 0x0417, QStringLiteral("client-error-print-support-file-not-found") },
        { 0x0500, QStringLiteral("server-error-internal-error") },
        { 0x0501, QStringLiteral("server-error-operation-not-supported") },
        { 0x0502, QStringLiteral("server-error-service-unavailable") },
        { 0x0503, QStringLiteral("server-error-version-not-supported") },
        { 0x0504, QStringLiteral("server-error-device-error") },
        { 0x0505, QStringLiteral("server-error-temporary-error") },
        { 0x0506, QStringLiteral("server-error-not-accepting-jobs") },
        { 0x0507, QStringLiteral("server-error-busy") },
        { 0x0508, QStringLiteral("server-error-job-canceled") },
        { 0x0509, QStringLiteral("server-error-multiple-document-jobs-not-supported") },
        { 0x050A, QStringLiteral("server-error-printer-is-deactivated") },
    };
    return table;
}

QString IPPResponse::statusDescriptionForStatusCode(qint32 code)
{
    // A code outside the table, say 0x0300, gives a null QString; errorForStatusCode relies on
    // that to leave the description out.
    return ippStatusToNameSpec().value(code);
}

// Success codes get an error object too: 0x0000 yields a non-null pointer with the description
// "successful-ok". Judge by the code, not by the pointer. The map is a copy, so the caller's own
// stays unchanged, but a description passed in it is replaced when the code has a name.
platform::ErrorPtr IPPResponse::errorForStatusCode(qint32 code, QVariantMap userInfo)
{
    const QString keyword = statusDescriptionForStatusCode(code);
    if (!keyword.isNull())
        userInfo.insert(platform::Error::LocalizedDescriptionKey, keyword);
    return std::make_shared<platform::Error>(IPPErrors::Domain, code, userInfo);
}

std::shared_ptr<IPPResponse> IPPResponse::responseForRequest(const IPPMessage &request)
{
    const IPPAttributePtr charset = request.attributeForKey(QStringLiteral("attributes-charset"));
    const IPPAttributePtr language = request.attributeForKey(QStringLiteral("attributes-natural-language"));
    std::shared_ptr<IPPResponse> response;
    // Both attributes are mandatory in a request, so one missing is enough for 0x0400,
    // "client-error-bad-request". A good request is answered in its own charset and language;
    // otherwise the constructor supplies them.
    if (charset && language) {
        response = std::make_shared<IPPResponse>();
        response->setTag(0x0000);
        // The requester pairs an answer with its request by this id.
        response->setRequestId(request.requestId());
        IPPAttributeGroupPtr group = IPPAttributeGroup::operationGroup();
        group->addAttribute(charset);
        group->addAttribute(language);
        response->addGroup(group);
    } else {
        response = std::make_shared<IPPResponse>(0x0400);
    }
    // Has to follow both branches: it needs their operation group, and charset and language must
    // stay in front.
    response->operationGroup()->addAttribute(IPPAttribute::attributeWithValue(
        IPPValue::textWithoutLanguage(QString(QLatin1String(""))), QStringLiteral("status-message")));
    return response;
}

std::shared_ptr<IPPResponse> IPPResponse::responseWithStatusCode(qint32 code, const QString &message)
{
    auto response = std::make_shared<IPPResponse>(code);
    // Null and empty differ: QString() leaves the message out, while an empty, non-null text goes
    // on to the value check. A refused text costs only the message; the response is still
    // returned.
    if (!message.isNull()) {
        if (IPPValuePtr value = IPPValue::textWithoutLanguage(message))
            response->operationGroup()->addAttribute(
                IPPAttribute::attributeWithValue(value, QStringLiteral("status-message")));
    }
    return response;
}

// A key is present only when names were found for it, so test for the key rather than for an empty
// list. With two unsupported attributes and nothing else to report, both names stand under
// UnsupportedAttributeNamesKey and the other four keys are absent. The result is non-null for a
// successful response as well.
platform::ErrorPtr IPPResponse::status() const
{
    QVariantMap userInfo;
    const auto put = [&userInfo](const QString &key, const QStringList &names) {
        if (!names.isEmpty())
            userInfo.insert(key, names);
    };
    put(IPPErrors::UnsupportedAttributeNamesKey, _allUnsupportedAttributeNames());
    put(IPPErrors::UnknownAttributeValuesKey, _allUnknownAttributeNames());
    put(IPPErrors::NoValueAttributesKey, _allNoValueAttributeNames());
    put(IPPErrors::NotSettableAttributesKey, _allNotSettableAttributeNames());
    put(IPPErrors::AdminDefineAttributesKey, _allAdminDefineAttributeNames());
    return errorForStatusCode(statusCode(), userInfo);
}

QString IPPResponse::description() const
{
    // The two-argument arg() fills both places in one pass; chained calls would treat a "%1"
    // inside the first text as a place to fill.
    return QStringLiteral("%1 = %2").arg(statusDescription(), IPPMessage::description());
}

bool IPPResponse::successfulOk() const
{
    // Goes by the name, not by a number range. A status with no description is thus in none of the
    // three classes, so test for failure with !successfulOk() rather than with the two error
    // tests.
    return statusDescription().startsWith(QLatin1String("successful-ok"));
}

bool IPPResponse::clientError() const
{
    return statusDescription().startsWith(QLatin1String("client-error"));
}

bool IPPResponse::serverError() const
{
    return statusDescription().startsWith(QLatin1String("server-error"));
}

bool IPPResponse::allowsRequestResubmission() const
{
    // Service unavailable, temporary error and busy: states that can pass with the request
    // unchanged. The neighbouring 0x0506, not accepting jobs, is not among them.
    static const QSet<qint32> codes = { 0x0502, 0x0505, 0x0507 };
    return codes.contains(statusCode());
}

// Finds attributes by the type of their value, not its content. Names keep the order of the
// groups, and one that occurs in two groups is listed twice. An attribute without a value is
// skipped before its syntax is read.
QStringList IPPResponse::_allAttributeNamesFromGroupsNamed(const QString &groupName, const QString &syntaxName) const
{
    QStringList names;
    for (const IPPAttributeGroupPtr &group : groupsWithName(groupName))
        for (const IPPAttributePtr &attribute : group->attributes())
            if (attribute->value() && attribute->value()->syntaxName() == syntaxName)
                names << attribute->name();
    return names;
}

QStringList IPPResponse::_allUnsupportedAttributeNames() const
{
    // The five wrappers differ only in the syntax they compare. They all search the groups of this
    // one name, so such a value in a group of another name goes unreported.
    return _allAttributeNamesFromGroupsNamed(IPPAttributeGroup::IPPCodeName(), IPPUnsupported::staticSyntaxName());
}

QStringList IPPResponse::_allUnknownAttributeNames() const
{
    return _allAttributeNamesFromGroupsNamed(IPPAttributeGroup::IPPCodeName(), IPPUnknown::staticSyntaxName());
}

QStringList IPPResponse::_allNoValueAttributeNames() const
{
    return _allAttributeNamesFromGroupsNamed(IPPAttributeGroup::IPPCodeName(), IPPNoValue::staticSyntaxName());
}

QStringList IPPResponse::_allNotSettableAttributeNames() const
{
    return _allAttributeNamesFromGroupsNamed(IPPAttributeGroup::IPPCodeName(), IPPNotSettable::staticSyntaxName());
}

QStringList IPPResponse::_allAdminDefineAttributeNames() const
{
    return _allAttributeNamesFromGroupsNamed(IPPAttributeGroup::IPPCodeName(), IPPAdminDefine::staticSyntaxName());
}

std::optional<QList<IPPAttributePtr>> IPPResponse::_attributesForGroup(
    const QString &groupName, const QVariant &value) const
{
    // The first group holding an equal value wins, whichever attribute it belongs to, so pass a
    // value that only the wanted group carries.
    for (const IPPAttributeGroupPtr &group : groupsWithName(groupName)) {
        const auto values = group->namedValues();
        if (!values)
            continue;
        for (const QVariant &plain : *values)
            if (plain == value)
                return group->attributes();
    }
    return std::nullopt;
}

std::optional<QList<IPPAttributePtr>> IPPResponse::_attributesForPrintQueue(const QVariant &name) const
{
    return _attributesForGroup(IPPPrinterGroup::IPPCodeName(), name);
}

std::optional<QList<IPPAttributePtr>> IPPResponse::_attributesForSubscriptionWithId(const QVariant &id) const
{
    return _attributesForGroup(IPPSubscriptionGroup::IPPCodeName(), id);
}

std::optional<QList<IPPAttributePtr>> IPPResponse::_attributesForJobWithUUID(const QVariant &uuid) const
{
    return _attributesForGroup(IPPJobGroup::IPPCodeName(), uuid);
}

QVariant IPPResponse::_attributeValueForPrintQueue(const QVariant &queue, const QString &name) const
{
    const auto attributes = _attributesForPrintQueue(queue);
    // An unknown queue and an attribute the queue lacks both end as an invalid QVariant.
    if (!attributes)
        return {};
    for (const IPPAttributePtr &attribute : *attributes)
        if (attribute->name() == name && attribute->value())
            return attribute->value()->objectValue();
    return {};
}

// A set with one member looks the same in IPP as a single value, so a lone value is wrapped:
// "none" becomes a list of one. An invalid value passes through unwrapped and still shows that
// nothing was there.
QVariant IPPResponse::listOf(const char *name) const
{
    const QVariant value = valueOf(name);
    if (!value.isValid() || value.typeId() == QMetaType::QVariantList)
        return value;
    return QVariantList { value };
}

QVariant IPPResponse::jobStateReason() const
{
    // Without reasons, toList() is empty and value(0) gives an invalid QVariant instead of reading
    // past the end.
    return jobStateReasons().toList().value(0);
}

bool IPPResponse::truthOf(const QVariant &value)
{
    // true converts to 1 and counts as set; an invalid variant and the text "true" both convert to
    // 0 and do not.
    return !isIPPNullMarker(value) && value.toLongLong() != 0;
}

// Has three outcomes: the epoch when the attribute or its value is absent, nullopt when it is
// present but holds a null marker, and otherwise the time itself. Do not take the epoch for a
// reported time.
std::optional<QDateTime> IPPResponse::timeOf(const char *name) const
{
    const IPPAttributePtr attribute = attributeForKey(QLatin1String(name));
    if (!attribute || !attribute->value())
        return QDateTime::fromSecsSinceEpoch(0, QTimeZone::utc());
    const QVariant value = attribute->value()->objectValue();
    if (isIPPNullMarker(value) || !value.isValid())
        return std::nullopt;
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    // Plain numbers are seconds since the epoch: 86400 becomes 1970-01-02 00:00 UTC.
    return QDateTime::fromSecsSinceEpoch(value.toLongLong(), QTimeZone::utc());
}

qint64 IPPResponse::secondsOf(const char *name) const
{
    const QVariant value = valueOf(name);
    // 0 can mean a missing attribute, a null marker or a real zero.
    return isIPPNullMarker(value) ? 0 : value.toLongLong();
}

std::optional<QVariantMap> IPPResponse::printerAttributes() const
{
    const QList<IPPAttributeGroupPtr> groups = printerGroups();
    // Tested before first(), which needs a non-empty list. nullopt means no printer group at all;
    // a group without named values gives an empty map. Further printer groups are ignored.
    if (groups.isEmpty())
        return std::nullopt;
    return groups.first()->namedValues().value_or(QVariantMap());
}

quint32 IPPResponse::_printerType() const
{
    const QVariant value = valueOf("printer-type");
    // IPP integers are signed, so a value with the top bit set arrives negative. Going through 64
    // bits keeps the bits: -2147483648 becomes 0x80000000.
    return isIPPNullMarker(value) ? 0 : quint32(value.toLongLong());
}

// One shared bit is enough: mask 0x6 matches type 0x4 but not 0x8. A missing type counts as 0 and
// never matches, and with mask 0 every named queue lands among the others.
QStringList IPPResponse::_queuesMatchingPrinterTypeMask(quint32 mask, bool excluding) const
{
    QStringList matching, others;
    for (const IPPAttributeGroupPtr &group : printerGroups()) {
        const QVariant type = group->attributeValueForKey(QStringLiteral("printer-type"));
        const QVariant name = group->attributeValueForKey(QStringLiteral("printer-name"));
        // A queue without a name goes into neither list.
        if (!name.isValid() || isIPPNullMarker(name))
            continue;
        const quint32 bits = isIPPNullMarker(type) ? 0 : quint32(type.toLongLong());
        (bits & mask ? matching : others) << name.toString();
    }
    return excluding ? others : matching;
}

namespace {
// Exists for its initialiser, which runs during static initialisation; the returned true merely
// gives it a value. Globals of other source files may not be constructed yet at that point, so
// registerClass must not depend on them.
const bool keyedResponseRegistered = [] {
    platform::KeyedUnarchiver::registerClass(
        QStringLiteral("IPPResponse"), [](platform::KeyedUnarchiver &coder) -> std::shared_ptr<platform::Coding> {
            return IPPMessage::decodeKeyed<IPPResponse>(coder);
        });
    return true;
}();
} // namespace
