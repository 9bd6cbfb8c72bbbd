/*
 * Answers questions about an IPP reply through named accessors over the attributes that the
 * IPPMessage base holds. Bytes come in through one of the initWith factories; after that each
 * accessor looks its attribute up by name when it is called, since this class declares no fields
 * of its own. The message's tag doubles as the status code, and the keyword is derived from it.
 * For a reply about one printer or job the single-value accessors are enough; for a reply that
 * lists several, ask first for the available names, URIs or ids and then for the attributes of one
 * of them.
 */
#pragma once

#include "IPPMessage.h"

#include <QtCore/QDateTime>
#include <QtCore/QStringList>

#include <optional>

// Error domain of IPP answers and of the transport's failures, and its user-info keys.
namespace IPPErrors {
inline const QString Domain = QStringLiteral("IPPErrorDomain");
inline const QString HTTPDomain = QStringLiteral("IPPHTTPErrorDomain");
// The five user-info keys from here on pair up with the five _all...AttributeNames methods of
// IPPResponse, one for each out-of-band kind: unsupported, unknown, no-value, not-settable and
// admin-define. A new kind needs both a key and a method.
inline const QString UnsupportedAttributeNamesKey = QStringLiteral("IPPErrorUnsupportedAttributeNames");
inline const QString UnknownAttributeValuesKey = QStringLiteral("IPPErrorUnknownAttributeValues");
inline const QString NoValueAttributesKey = QStringLiteral("IPPErrorNoValueAttributes");
inline const QString NotSettableAttributesKey = QStringLiteral("IPPErrorNotSettableAttributes");
inline const QString AdminDefineAttributesKey = QStringLiteral("IPPErrorAdminDefineAttributes");
} // namespace IPPErrors

class IPPRequest;

// The answer to a request: the status code is the message's tag.
class IPPResponse : public IPPMessage
{
public:
    IPPResponse() = default;
    // Status, request id 1 and an operation group with charset "utf-8" and the locale's language.
    explicit IPPResponse(qint32 statusCode);

    static const QHash<qint32, QString> &ippStatusToNameSpec();
    // The keyword of a status code; a null string when it has none.
    static QString statusDescriptionForStatusCode(qint32 code);
    // An error of the domain for a status code, described by its keyword when it has one.
    static platform::ErrorPtr errorForStatusCode(qint32 code, QVariantMap userInfo = {});

    static std::shared_ptr<IPPResponse> responseForRequest(const IPPMessage &request);
    static std::shared_ptr<IPPResponse> responseWithStatusCode(qint32 code, const QString &message = {});

    // The three initWith factories pass IPPResponse as the template argument so that the shared
    // decoder of the base builds this type and not a plain message. Malformed bytes give no
    // message instead of an exception, so look at the pointer before using it.
    static std::shared_ptr<IPPResponse> initWithDataRepresentation(const QByteArray &data)
    {
        return messageWithDataRepresentation<IPPResponse>(data);
    }
    static std::shared_ptr<IPPResponse> initWithStream(QIODevice *stream)
    {
        return messageWithStream<IPPResponse>(stream);
    }
    static std::shared_ptr<IPPResponse> initWithFileHandle(int fd) { return messageWithFileHandle<IPPResponse>(fd); }

    // Keyed archives find the class to rebuild by this name, so changing it would make archives
    // written earlier unreadable.
    QString archiveClassName() const override { return QStringLiteral("IPPResponse"); }
    qint32 statusCode() const { return tag(); }
    QString statusDescription() const { return statusDescriptionForStatusCode(tag()); }
    platform::ErrorPtr status() const;
    // The text sent along in the reply's own attributes, in contrast to statusDescription(), which
    // turns the numeric code into a keyword without looking at any attribute.
    QVariant statusMessage() const { return attributeValueForKey(QStringLiteral("status-message")); }
    QString description() const override;

    bool successfulOk() const;
    bool clientError() const;
    bool serverError() const;
    bool allowsRequestResubmission() const;

    QVariant attributesCharset() const { return attributeValueForKey(QStringLiteral("attributes-charset")); }
    QVariant attributesLanguage() const { return attributeValueForKey(QStringLiteral("attributes-natural-language")); }

    QStringList _allAttributeNamesFromGroupsNamed(const QString &groupName, const QString &syntaxName) const;
    QStringList _allUnsupportedAttributeNames() const;
    QStringList _allUnknownAttributeNames() const;
    QStringList _allNoValueAttributeNames() const;
    QStringList _allNotSettableAttributeNames() const;
    QStringList _allAdminDefineAttributeNames() const;

    std::optional<QList<IPPAttributePtr>> _attributesForGroup(const QString &groupName, const QVariant &value) const;
    std::optional<QList<IPPAttributePtr>> _attributesForPrintQueue(const QVariant &name) const;
    std::optional<QList<IPPAttributePtr>> _attributesForSubscriptionWithId(const QVariant &id) const;
    std::optional<QList<IPPAttributePtr>> _attributesForJobWithUUID(const QVariant &uuid) const;
    QVariant _attributeValueForPrintQueue(const QVariant &queue, const QString &name) const;

    // ---- named accessors of the answers ----
    QVariant jobURI() const { return valueOf("job-uri"); }
    QVariant printerURI() const { return valueOf("printer-uri"); }
    QVariant jobPrinterURI() const { return valueOf("job-printer-uri"); }
    QVariant jobMoreInfoURI() const { return valueOf("job-more-info"); }
    QVariant jobId() const { return valueOf("job-id"); }
    QVariant jobUUID() const { return valueOf("job-uuid"); }
    QVariant jobName() const { return valueOf("job-name"); }
    QVariant jobState() const { return valueOf("job-state"); }
    // Goes through listOf and not valueOf because this attribute may carry several keywords at
    // once; printer-state-reasons and notify-events are read the same way.
    QVariant jobStateReasons() const { return listOf("job-state-reasons"); }
    QVariant jobStateReason() const;
    QVariant jobPrinterStateMessage() const { return valueOf("job-printer-state-message"); }
    QVariant jobCompletedMediaSheetsCount() const { return valueOf("job-media-sheets-completed"); }
    QVariant jobMediaProgress() const { return valueOf("job-media-progress"); }
    QVariant jobPriority() const { return valueOf("job-priority"); }
    QVariant jobOriginatingUserName() const { return valueOf("job-originating-user-name"); }
    QVariant jobOriginatingHostName() const { return valueOf("job-originating-host-name"); }
    // Seconds since 1970 in 64 bits; 1970 itself when the attribute is missing, nothing for an
    // out-of-band value.
    std::optional<QDateTime> jobTimeCreation() const { return timeOf("time-at-creation"); }
    std::optional<QDateTime> jobTimeProcessing() const { return timeOf("time-at-processing"); }
    std::optional<QDateTime> jobTimeCompleted() const { return timeOf("time-at-completed"); }
    // The three job subscription accessors forward to the general ones further down, so both names
    // give the same result on the same reply.
    QVariantList jobAvailableSubscriptions() const { return availableSubscriptions(); }
    std::optional<QList<IPPAttributePtr>> jobSubscriptionAttributesForId(const QVariant &id) const
    {
        return subscriptionAttributesForId(id);
    }
    QVariant jobSubscriptionId() const { return subscriptionId(); }

    std::optional<QVariantMap> printerAttributes() const;
    QVariant printerState() const { return valueOf("printer-state"); }
    QVariant printerStateReasons() const { return listOf("printer-state-reasons"); }
    QVariant printerStateMessage() const { return valueOf("printer-state-message"); }
    // The attribute arrives as a variant, and truthOf reduces it to a plain bool, so a caller
    // cannot tell from the result why it is false.
    bool isAcceptingJobs() const { return truthOf(valueOf("printer-is-accepting-jobs")); }
    // A bit mask from which the queue predicates below each test their own bits. With 0x10008, for
    // example, isPrintQueueRemote() finds 0x10000 and isPrintQueueColor() finds 0x8, so both are
    // true, while canPrintQueueDuplex() tests 0x10 and is false.
    quint32 _printerType() const;
    // Either of the two bits is enough. Their union, 0x10002, is the mask that localPrintQueues()
    // and remotePrintQueues() pass, so a change here has to be made there too.
    bool isPrintQueueRemote() const { return _printerType() & (0x2 | 0x10000); }
    // Plain negation of the remote test, so a mask of 0 counts as local.
    bool isPrintQueueLocal() const { return !isPrintQueueRemote(); }
    // Grayscale and colour are separate bits and not opposites: a queue may report both or
    // neither, so do not derive one from the other.
    bool isPrintQueueGrayscale() const { return _printerType() & 0x4; }
    bool isPrintQueueColor() const { return _printerType() & 0x8; }
    bool canPrintQueueDuplex() const { return _printerType() & 0x10; }
    bool canPrintQueueStaple() const { return _printerType() & 0x20; }
    bool canPrintQueueCollate() const { return _printerType() & 0x80; }
    bool canPrintQueuePunch() const { return _printerType() & 0x100; }
    bool canPrintQueueCover() const { return _printerType() & 0x200; }
    bool canPrintQueueBind() const { return _printerType() & 0x400; }
    bool canPrintQueueSort() const { return _printerType() & 0x800; }
    bool isPrintQueueDefault() const { return _printerType() & 0x20000; }
    bool isPrintQueueNotShared() const { return _printerType() & 0x200000; }
    bool isPrintQueueRequiringAuthentication() const { return _printerType() & 0x400000; }

    // Gives the names to pass on to printQueueAttributes() or printQueueURIForQueueName() when the
    // reply describes several queues.
    QVariantList availablePrintQueues() const { return attributeValuesForKey(QStringLiteral("printer-name")); }
    std::optional<QList<IPPAttributePtr>> printQueueAttributes(const QVariant &queue) const
    {
        return _attributesForPrintQueue(queue);
    }
    // Works across the queues of a reply, where the predicates above look at a single printer
    // type. The excluding flag is the only difference between the local and the remote list, which
    // share one mask.
    QStringList _queuesMatchingPrinterTypeMask(quint32 mask, bool excluding) const;
    QStringList localPrintQueues() const { return _queuesMatchingPrinterTypeMask(0x10002, true); }
    QStringList remotePrintQueues() const { return _queuesMatchingPrinterTypeMask(0x10002, false); }
    QStringList colorPrintQueues() const { return _queuesMatchingPrinterTypeMask(0x8, false); }
    QStringList grayscalePrintQueues() const { return _queuesMatchingPrinterTypeMask(0x4, false); }
    QStringList requiringAuthenticationPrintQueues() const { return _queuesMatchingPrinterTypeMask(0x400000, false); }
    // Takes the first match; value(0) gives a null string when no queue carries the bit, where
    // first() would need a non-empty list.
    QString defaultPrintQueue() const { return _queuesMatchingPrinterTypeMask(0x20000, false).value(0); }
    QVariant printQueueURIForQueueName(const QVariant &queue) const
    {
        return _attributeValueForPrintQueue(queue, QStringLiteral("printer-uri-supported"));
    }

    QVariantList availableDevices() const { return attributeValuesForKey(QStringLiteral("device-info")); }
    // The same lookup as printQueueAttributes(), so the argument is matched as a print queue name
    // here as well.
    std::optional<QList<IPPAttributePtr>> deviceAttributesForQueueName(const QVariant &queue) const
    {
        return _attributesForPrintQueue(queue);
    }
    // Reads the attribute that notifySubscriptionId() reads too; use availableSubscriptions() when
    // the reply holds more than one subscription.
    QVariant subscriptionId() const { return valueOf("notify-subscription-id"); }
    QVariantList availableSubscriptions() const
    {
        return attributeValuesForKey(QStringLiteral("notify-subscription-id"));
    }
    std::optional<QList<IPPAttributePtr>> subscriptionAttributesForId(const QVariant &id) const
    {
        return _attributesForSubscriptionWithId(id);
    }
    QVariantList availableJobURIs() const { return attributeValuesForKey(QStringLiteral("job-uri")); }
    // Restricts the search to job groups and identifies the job by its URI, normally one taken
    // from availableJobURIs().
    std::optional<QList<IPPAttributePtr>> jobAttributesForJobURI(const QVariant &uri) const
    {
        return _attributesForGroup(IPPJobGroup::IPPCodeName(), uri);
    }

    QVariant notifyEvents() const { return listOf("notify-events"); }
    QVariant notifyJobId() const { return valueOf("notify-job-id"); }
    QVariant notifyPrinterURI() const { return valueOf("notify-printer-uri"); }
    QVariant notifyRecipientURI() const { return valueOf("notify-recipient-uri"); }
    // The two intervals come back as plain integers through secondsOf, whereas
    // notifyLeaseDuration() hands out the raw variant and leaves the conversion to the caller.
    qint64 notifyTimeInterval() const { return secondsOf("notify-time-interval"); }
    QVariant notifySubscriberName() const { return valueOf("notify-subscriber-user-name"); }
    QVariant notifySubscriptionId() const { return valueOf("notify-subscription-id"); }
    QVariant notifyLeaseDuration() const { return valueOf("notify-lease-duration"); }
    qint64 notifyGetInternal() const { return secondsOf("notify-get-interval"); }

private:
    // The name is widened as Latin-1, which suits the ASCII attribute names used here; text in
    // another encoding would not match.
    QVariant valueOf(const char *name) const { return attributeValueForKey(QLatin1String(name)); }
    QVariant listOf(const char *name) const;
    std::optional<QDateTime> timeOf(const char *name) const;
    qint64 secondsOf(const char *name) const;
    static bool truthOf(const QVariant &value);
};
