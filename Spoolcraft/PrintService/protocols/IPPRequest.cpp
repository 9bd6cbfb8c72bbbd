/*
 * Builds IPP requests, sends them through a connection handler and passes the results to a
 * completion handler or a delegate. Setters append values to an operation, subscription or job
 * group that is created on first use and remembered in a cache slot. The charset, language and
 * user name attributes are added later, at the first call of groups(), which encoding, lookup,
 * comparison and description all reach. Options that affect them must therefore be set before the
 * request is first read. The factory functions at the end combine an operation code with a target
 * and give null when a value is refused.
 */
#include "IPPRequest.h"

#include "IPPURISupport.h"

#include "platform/RunLoop.h"

#include <QtCore/QBuffer>
#include <QtCore/QLocale>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>

using platform::ErrorPtr;

IPPRequest::IPPRequest() = default;

IPPRequest::IPPRequest(qint32 operationId)
    : IPPMessage(operationId, 1, {})
{ }

IPPRequest::~IPPRequest()
{
    // The delegate links are cut before cancel(), so that nothing the handler reports while
    // stopping can reach an object that is being destroyed.
    m_delegate = nullptr;
    if (m_requestHandler) {
        m_requestHandler->setDelegate(nullptr);
        m_requestHandler->cancel();
    }
}

std::shared_ptr<IPPRequest> IPPRequest::requestWithId(qint32 operationId)
{
    // Shared ownership matters here: keepAlive() can only lock a request that is held by a
    // shared_ptr.
    return std::make_shared<IPPRequest>(operationId);
}

std::shared_ptr<IPPRequest> IPPRequest::requestWithId(qint32 operationId, const QUrl &uri, bool isJob)
{
    auto request = requestWithId(operationId);
    // The URI goes in before the mandatory attributes exist. The setter reaches the group through
    // its cache slot and does not call groups(), so installation has not been triggered yet.
    if (!(isJob ? request->setJobURI(uri) : request->setPrinterURI(uri)))
        return nullptr;
    // This is still in time, since setupRequestingUserNameAttribute() reads the flag only when
    // groups() is first called.
    request->setShouldSetupUserName(true);
    return request;
}

std::shared_ptr<IPPRequest> IPPRequest::copy() const
{
    auto request = std::make_shared<IPPRequest>(tag());
    request->setRequestId(requestId());
    // groups() first completes the source, so the list already holds the mandatory attributes.
    // Only the pointers are copied: an attribute added to a shared group through one request also
    // shows up in the other.
    const QList<IPPAttributeGroupPtr> list = groups();
    for (const IPPAttributeGroupPtr &group : list)
        request->addGroup(group);
    // The shared groups already contain the mandatory attributes; without this flag the copy would
    // insert them a second time at its first read. Delegate, completion handler and connection are
    // not carried over.
    request->m_mandatoryAttributesInstalled = true;
    request->m_timeoutInterval = m_timeoutInterval;
    // Finds the copy's counterpart of a cached group, which is the first one in the list with that
    // tag, or null.
    const auto first = [&list](int tag) -> IPPAttributeGroupPtr {
        for (const IPPAttributeGroupPtr &group : list)
            if (group->tag() == tag)
                return group;
        return nullptr;
    };
    // Filling the slot makes later setters reuse the shared group instead of appending another of
    // the same kind. A slot that is empty in the source stays empty in the copy.
    if (m_cachedOperationGroup)
        request->m_cachedOperationGroup = first(IPPOperationGroup::kIPPTag);
    if (m_cachedSubscriptionGroup)
        request->m_cachedSubscriptionGroup = first(IPPSubscriptionGroup::kIPPTag);
    if (m_cachedJobGroup)
        request->m_cachedJobGroup = first(IPPJobGroup::kIPPTag);
    return request;
}

void IPPRequest::didDecode()
{
    // What was read is taken as complete. Without this the first groups() call would insert local
    // charset and language values into a decoded request.
    m_mandatoryAttributesInstalled = true;
    m_timeoutInterval = 60.0;
    // mutableGroups() returns the stored list directly and bypasses the installing groups(). The
    // first group of each kind fills the slot: with two job groups, the second one fails all three
    // tests and is only kept in the list.
    for (const IPPAttributeGroupPtr &group : mutableGroups()) {
        if (!m_cachedOperationGroup && group->tag() == IPPOperationGroup::kIPPTag)
            m_cachedOperationGroup = group;
        else if (!m_cachedSubscriptionGroup && group->tag() == IPPSubscriptionGroup::kIPPTag)
            m_cachedSubscriptionGroup = group;
        else if (!m_cachedJobGroup && group->tag() == IPPJobGroup::kIPPTag)
            m_cachedJobGroup = group;
    }
}

const QHash<qint32, QString> &IPPRequest::operationIdToNameSpec()
{
    // Built once, on the first call, and shared afterwards. The codes have gaps, for example
    // 0x000F and 0x0013, and operationName() turns those into "Unknown-Operation".
    static const QHash<qint32, QString> table = {
        { 0x0002, QStringLiteral("Print-Job") },
        { 0x0003, QStringLiteral("Print-URI") },
        { 0x0004, QStringLiteral("Validate-Job") },
        { 0x0005, QStringLiteral("Create-Job") },
        { 0x0006, QStringLiteral("Send-Document") },
        { 0x0007, QStringLiteral("Send-URI") },
        { 0x0008, QStringLiteral("Cancel-Job") },
        { 0x0009, QStringLiteral("Get-Job-Attributes") },
        { 0x000A, QStringLiteral("Get-Jobs") },
        { 0x000B, QStringLiteral("Get-Printer-Attributes") },
        { 0x000C, QStringLiteral("Hold-Job") },
        { 0x000D, QStringLiteral("Release-Job") },
        { 0x000E, QStringLiteral("Restart-Job") },
        { 0x0010, QStringLiteral("Pause-Printer") },
        { 0x0011, QStringLiteral("Resume-Printer") },
        { 0x0012, QStringLiteral("Purge-Jobs") },
        { 0x0014, QStringLiteral("Set-Job-Attributes") },
        { 0x0016, QStringLiteral("Create-Printer-Subscription") },
        { 0x0017, QStringLiteral("Create-Job-Subscription") },
        { 0x0018, QStringLiteral("Get-Subscription-Attributes") },
        { 0x0019, QStringLiteral("Get-Subscriptions") },
        { 0x001A, QStringLiteral("Renew-Subscription") },
        { 0x001B, QStringLiteral("Cancel-Subscription") },
        { 0x001C, QStringLiteral("Get-Notifications") },
        { 0x0022, QStringLiteral("Enable-Printer") },
        { 0x0023, QStringLiteral("Disable-Printer") },
        { 0x4001, QStringLiteral("CUPS-Get-Default") },
        { 0x4002, QStringLiteral("CUPS-Get-Printers") },
        { 0x4003, QStringLiteral("CUPS-Add-Modify-Printer") },
        { 0x4004, QStringLiteral("CUPS-Delete-Printer") },
        { 0x4005, QStringLiteral("CUPS-Get-Classes") },
        { 0x4006, QStringLiteral("CUPS-Add-Modify-Class") },
        { 0x4007, QStringLiteral("CUPS-Delete-Class") },
        { 0x4008, QStringLiteral("CUPS-Accept-Jobs") },
        { 0x4009, QStringLiteral("CUPS-Reject-Jobs") },
        { 0x400A, QStringLiteral("CUPS-Set-Default") },
        { 0x400B, QStringLiteral("CUPS-Get-Devices") },
        { 0x400C, QStringLiteral("CUPS-Get-PPDs") },
        { 0x400D, QStringLiteral("CUPS-Move-Job") },
        { 0x400E, QStringLiteral("CUPS-Authenticate-Job") },
        { 0x400F, QStringLiteral("CUPS-Get-PPD") },
    };
    return table;
}

QString IPPRequest::operationName(qint32 operationId)
{
    return operationIdToNameSpec().value(operationId, QStringLiteral("Unknown-Operation"));
}

QString IPPRequest::description() const
{
    // The two-argument arg() replaces both places in one pass, so a percent sign followed by a
    // digit in the message text is not taken as a placeholder. The base description calls groups()
    // and so installs the mandatory attributes.
    return QStringLiteral("%1 = %2").arg(operationCodename(), IPPMessage::description());
}

QString IPPRequest::currentLanguage() const
{
    // Only a null string triggers the lookup, so the result is computed once and then reused.
    if (m_currentLanguage.isNull()) {
        const QLocale locale = QLocale::system();
        QString name = locale.name();
        // The C locale names no real language, so English stands in for it.
        if (locale.language() == QLocale::C || name == QLatin1String("C"))
            name = QStringLiteral("en");
        // IPP language tags use a hyphen and lower case: "de_CH" becomes "de-ch".
        m_currentLanguage = name.replace(QLatin1Char('_'), QLatin1Char('-')).toLower();
    }
    return m_currentLanguage;
}

QString IPPRequest::currentUserName() const
{
    if (m_currentUserName.isNull()) {
        // The effective user id decides, so a process running under a switched identity reports
        // that identity. The entry lives in storage that later passwd calls may overwrite, which
        // is why the name is copied into a QString at once.
        const struct passwd *entry = ::getpwuid(::geteuid());
        // USER from the environment is used only when the account has no passwd entry or no name.
        m_currentUserName = entry && entry->pw_name ? QString::fromLocal8Bit(entry->pw_name)
                                                    : QString::fromLocal8Bit(qgetenv("USER"));
    }
    return m_currentUserName;
}

IPPAttributeGroupPtr IPPRequest::cachedGroup(IPPAttributeGroupPtr &slot, int tag) const
{
    // slot refers to one of the mutable cache members, so the group is created and appended just
    // once per kind. The const_cast is needed because const readers such as groups() reach this
    // code; addGroup() does not call groups(), so there is no recursion.
    if (!slot) {
        slot = IPPAttributeGroup::classForIPPTag(tag).make();
        const_cast<IPPRequest *>(this)->addGroup(slot);
    }
    return slot;
}

IPPAttributeGroupPtr IPPRequest::cachedOperationGroup() const
{
    return cachedGroup(m_cachedOperationGroup, IPPOperationGroup::kIPPTag);
}

IPPAttributeGroupPtr IPPRequest::cachedSubscriptionGroup() const
{
    return cachedGroup(m_cachedSubscriptionGroup, IPPSubscriptionGroup::kIPPTag);
}

IPPAttributeGroupPtr IPPRequest::cachedJobGroup() const
{
    return cachedGroup(m_cachedJobGroup, IPPJobGroup::kIPPTag);
}

void IPPRequest::setupDefaultRequestAttributes() const
{
    if (!m_shouldSetupCharsetAndLanguage)
        return;
    const IPPAttributeGroupPtr group = cachedOperationGroup();
    // IPP requires the charset first and the natural language second in the operation group, hence
    // the fixed positions 0 and 1 ahead of anything the setters have already appended.
    group->insertAttribute(IPPAttribute::attributeWithValue(
                               IPPValue::charset(QStringLiteral("utf-8")), QStringLiteral("attributes-charset")),
        0);
    // A null result means the language was refused as a value; plain "en" then takes its place so
    // that the attribute is still sent.
    IPPValuePtr language = IPPValue::naturalLanguage(currentLanguage());
    if (!language)
        language = IPPValue::naturalLanguage(QStringLiteral("en"));
    group->insertAttribute(
        IPPAttribute::attributeWithValue(language, QStringLiteral("attributes-natural-language")), 1);
}

void IPPRequest::setupRequestingUserNameAttribute() const
{
    if (!m_shouldSetupUserName)
        return;
    // With charset and language enabled and a URI set earlier, the list is charset 0, language 1,
    // URI 2, so the name lands at 3 and later entries such as requested-attributes move behind it.
    // A name that gives no value is left out.
    if (IPPValuePtr name = IPPValue::nameWithoutLanguage(currentUserName()))
        cachedOperationGroup()->insertAttribute(
            IPPAttribute::attributeWithValue(name, QStringLiteral("requesting-user-name")), 3);
}

void IPPRequest::setupMandatoryAttributes() const
{
    if (m_mandatoryAttributesInstalled)
        return;
    // Set before the work starts, so that a setup step that came to read groups() would return at
    // once instead of recursing.
    m_mandatoryAttributesInstalled = true;
    // Must run before the user name step, whose position 3 counts on charset and language being in
    // place.
    setupDefaultRequestAttributes();
    setupRequestingUserNameAttribute();
}

QList<IPPAttributeGroupPtr> IPPRequest::groups() const
{
    // Installing here rather than in the constructor gives callers time to choose the options and
    // add the target. The qualified call below reads the stored list; an unqualified one would
    // call this method again.
    setupMandatoryAttributes();
    return IPPMessage::groups();
}

QList<IPPAttributeGroupPtr> IPPRequest::sortedGroupsForIPPCoding() const
{
    // Groups are stored in order of creation, so a subscription group may precede the operation
    // group, which IPP wants first. The sort works on a copy of the list, and being stable it
    // keeps groups with equal tags in their relative order.
    QList<IPPAttributeGroupPtr> sorted = groups();
    // Out-of-range tags (read from the wire) sort by their byte value.
    std::stable_sort(sorted.begin(), sorted.end(), [](const IPPAttributeGroupPtr &a, const IPPAttributeGroupPtr &b) {
        return quint8(a->tag()) < quint8(b->tag());
    });
    return sorted;
}

bool IPPRequest::addValue(const IPPAttributeGroupPtr &group, const IPPValuePtr &value, const QString &name)
{
    if (!value)
        return false;
    group->addAttribute(IPPAttribute::attributeWithValue(value, name));
    return true;
}

bool IPPRequest::addOperationValue(const IPPValuePtr &value, const QString &name)
{
    // The value is tested before cachedOperationGroup() is evaluated, so a refused value does not
    // leave an empty group in the request. The two methods below follow the same pattern.
    return value && addValue(cachedOperationGroup(), value, name);
}

bool IPPRequest::addSubscriptionValue(const IPPValuePtr &value, const QString &name)
{
    return value && addValue(cachedSubscriptionGroup(), value, name);
}

bool IPPRequest::addJobTemplateValue(const IPPValuePtr &value, const QString &name)
{
    return value && addValue(cachedJobGroup(), value, name);
}

void IPPRequest::addNamedValues(const QMap<QString, IPPValuePtr> &namedValues, const QString &groupName)
{
    // This lookup goes through groups(), so it installs the mandatory attributes, unlike the
    // single-value setters. Of several matching groups the last one receives the values, whereas
    // the cache slots of a decoded request hold the first.
    const QList<IPPAttributeGroupPtr> matching = groupsWithName(groupName);
    IPPAttributeGroupPtr group = matching.isEmpty() ? nullptr : matching.last();
    // Only these three kinds can be created on demand. For another name without a matching group
    // the values are dropped silently.
    if (!group) {
        if (groupName == IPPOperationGroup::IPPCodeName())
            group = cachedOperationGroup();
        else if (groupName == IPPSubscriptionGroup::IPPCodeName())
            group = cachedSubscriptionGroup();
        else if (groupName == IPPJobGroup::IPPCodeName())
            group = cachedJobGroup();
    }
    if (group)
        group->addNamedValues(namedValues);
}

bool IPPRequest::setRequestedAttributes(const QStringList &names)
{
    // A list that cannot be turned into a value gives null, which addOperationValue reports as
    // false.
    return addOperationValue(IPPValue::arrayOfKeywords(names), QStringLiteral("requested-attributes"));
}

bool IPPRequest::setJobURI(const QUrl &uri)
{
    return addOperationValue(IPPValue::URI(uri), QStringLiteral("job-uri"));
}

bool IPPRequest::setPrinterURI(const QUrl &uri)
{
    return addOperationValue(IPPValue::URI(uri), QStringLiteral("printer-uri"));
}

bool IPPRequest::printerIsAcceptingJobs() const
{
    const QVariant value = attributeValueForKey(QStringLiteral("printer-is-accepting-jobs"));
    // A missing attribute gives an invalid variant, which converts to 0, so the answer is false
    // unless a nonzero value is present.
    return !isIPPNullMarker(value) && value.toLongLong() != 0;
}

bool IPPRequest::setAllowedUserNames(const QStringList &names)
{
    // The strings are wrapped as variants and the syntax name makes each of them an IPP name
    // rather than a keyword.
    return addOperationValue(IPPValue::array(QVariantList(names.begin(), names.end()), IPPName::staticSyntaxName()),
        QStringLiteral("requesting-user-name-allowed"));
}

bool IPPRequest::setDeniedUserNames(const QStringList &names)
{
    return addOperationValue(IPPValue::array(QVariantList(names.begin(), names.end()), IPPName::staticSyntaxName()),
        QStringLiteral("requesting-user-name-denied"));
}

bool IPPRequest::setNotifyEvents(const QStringList &events)
{
    // No events counts as success, so the subscription factories below do not fail on an empty
    // list; no attribute is added and no subscription group is created here.
    if (events.isEmpty())
        return true;
    return addSubscriptionValue(IPPValue::arrayOfKeywords(events), QStringLiteral("notify-events"));
}

QVariantList IPPRequest::notifyEvents() const
{
    const QVariant value = attributeValueForKey(QStringLiteral("notify-events"));
    // A value that is not a list, including a missing attribute, gives an empty result.
    return value.typeId() == QMetaType::QVariantList ? value.toList() : QVariantList();
}

// ---- exchange ----

void IPPRequest::sendTo(const QUrl &target)
{
    // One exchange at a time: while a handler is held, another call does nothing. cancel()
    // releases it.
    if (m_requestHandler)
        return;
    // The request is passed twice, as the message to send and as the delegate that receives the
    // handler's callbacks.
    m_requestHandler = IPPConnectionHandler::connectionForRequest(this, target, this);
    if (!m_requestHandler)
        return;
    // Run loop and queue must be set before start(), so that the exchange uses them from its
    // beginning.
    m_requestHandler->setRunLoop(m_runLoop);
    m_requestHandler->setDelegateQueue(m_delegateQueue);
    m_requestHandler->start();
}

void IPPRequest::sendTo(const QUrl &target, CompletionHandler completionHandler)
{
    // Stored before sending, so that a response arriving as early as during start() finds it.
    m_completionHandler = std::move(completionHandler);
    sendTo(target);
}

void IPPRequest::cancel()
{
    if (!m_requestHandler)
        return;
    // Moving the pointer out empties the member first, so a callback during cancel() already sees
    // no active exchange and may send again. The local pointer keeps the handler alive until both
    // calls are done.
    const std::shared_ptr<IPPConnectionHandler> handler = std::move(m_requestHandler);
    handler->cancel();
    // Detached only after cancel(), so reports made while cancelling still arrive; the destructor
    // uses the opposite order.
    handler->setDelegate(nullptr);
}

std::unique_ptr<QIODevice> IPPRequest::messageStream()
{
    // Without a delegate or a document there is no combined stream and the result is null.
    // Otherwise the encoded message comes first, followed by the document data.
    QIODevice *document = m_delegate ? m_delegate->dataStreamForRequest(this) : nullptr;
    if (!document)
        return nullptr;
    return IPPMessageStream::create(dataRepresentation(), document);
}

std::shared_ptr<IIPPConnectionHandlerDelegate> IPPRequest::keepAlive()
{
    // Gives the handler a way to hold the request during callbacks. The result is empty when no
    // shared_ptr owns the request or its destruction has begun.
    return weak_from_this().lock();
}

void IPPRequest::connectionHandlerDidReceiveResponse(
    IPPConnectionHandler *, const std::shared_ptr<IPPResponse> &response, const ErrorPtr &error)
{
    if (m_completionHandler) {
        // The handler is moved out and the member cleared before the call, so it runs at most once
        // and may itself store a new one. No member is touched after the call, so it may also drop
        // the last reference.
        CompletionHandler completion = std::move(m_completionHandler);
        m_completionHandler = nullptr;
        completion(this, response, error);
        return;
    }
    // Reached only without a completion handler; a response is reported to one of the two, not to
    // both.
    if (m_delegate)
        m_delegate->requestDidReceiveResponse(this, response, error);
}

QIODevice *IPPRequest::connectionHandlerDataStreamForResponse(
    IPPConnectionHandler *, const std::shared_ptr<IPPResponse> &response)
{
    return m_delegate ? m_delegate->dataStreamForResponse(response, this) : nullptr;
}

void IPPRequest::connectionHandlerDidReceiveDataStream(
    IPPConnectionHandler *, QIODevice *stream, const std::shared_ptr<IPPResponse> &response)
{
    if (m_delegate)
        m_delegate->responseDidReceiveDataStream(response, stream, this);
}

void IPPRequest::connectionHandlerDidReceiveAuthenticationChallenge(
    IPPConnectionHandler *, platform::URLAuthenticationChallenge &challenge)
{
    // The challenge is passed by reference so that the delegate can act on it; without a delegate
    // it stays untouched.
    if (m_delegate)
        m_delegate->requestDidReceiveAuthenticationChallenge(this, challenge);
}

// ---- ready-made operations ----

namespace {
std::shared_ptr<IPPRequest> printerRequest(qint32 op, const QUrl &printer)
{
    return IPPRequest::requestWithIdPrinterURI(op, printer);
}
std::shared_ptr<IPPRequest> jobRequest(qint32 op, const QUrl &job)
{
    return IPPRequest::requestWithIdJobURI(op, job);
}
QUrl localServer()
{
    // An unknown server address becomes an empty QUrl, so the server factories need no branch of
    // their own for it.
    return IPPURI_Support::localServerURI().value_or(QUrl());
}
} // namespace

std::shared_ptr<IPPRequest> IPPRequest::jobAttributesRequest(const QUrl &job)
{
    return jobRequest(0x0009, job);
}
std::shared_ptr<IPPRequest> IPPRequest::jobCreateRequest(const QUrl &printer)
{
    return printerRequest(0x0005, printer);
}
std::shared_ptr<IPPRequest> IPPRequest::jobPrintRequest(const QUrl &printer)
{
    return printerRequest(0x0002, printer);
}
std::shared_ptr<IPPRequest> IPPRequest::validateJobRequest(const QUrl &printer)
{
    return printerRequest(0x0004, printer);
}
std::shared_ptr<IPPRequest> IPPRequest::jobCancelRequest(const QUrl &job)
{
    return jobRequest(0x0008, job);
}
std::shared_ptr<IPPRequest> IPPRequest::jobHoldRequest(const QUrl &job)
{
    return jobRequest(0x000C, job);
}
std::shared_ptr<IPPRequest> IPPRequest::jobReleaseRequest(const QUrl &job)
{
    return jobRequest(0x000D, job);
}
std::shared_ptr<IPPRequest> IPPRequest::jobRestartRequest(const QUrl &job)
{
    return jobRequest(0x000E, job);
}

std::shared_ptr<IPPRequest> IPPRequest::jobMoveRequest(const QUrl &job, const QUrl &destination)
{
    auto request = jobRequest(0x400D, job);
    // The job to move is named in the operation group, while its new printer goes into the job
    // group. If the destination is refused, the half-built request is discarded.
    if (!request || !request->addJobTemplateValue(IPPValue::URI(destination), QStringLiteral("job-printer-uri")))
        return nullptr;
    return request;
}

std::shared_ptr<IPPRequest> IPPRequest::jobAvailableSubscriptionsRequest(const QUrl &job)
{
    // 0x0019 serves jobs, printers and the server alike; the URI decides whose subscriptions are
    // listed.
    return jobRequest(0x0019, job);
}

std::shared_ptr<IPPRequest> IPPRequest::jobCreateSubscriptionRequest(
    const QUrl &job, const QUrl &target, const QStringList &events)
{
    // The request is addressed to target and names the job by number, so the id has to be
    // extracted from the job URI first. A URI without an id ends here, before anything is built.
    const auto id = IPPURI_Support::jobId(job);
    if (!id)
        return nullptr;
    auto request = printerRequest(0x0017, target);
    if (!request || !request->setNotifyEvents(events)
        || !request->addSubscriptionValue(IPPValue::integer(*id), QStringLiteral("notify-job-id")))
        return nullptr;
    return request;
}

std::shared_ptr<IPPRequest> IPPRequest::printerAttributesRequest(const QUrl &printer)
{
    return printerRequest(0x000B, printer);
}
std::shared_ptr<IPPRequest> IPPRequest::printerJobsRequest(const QUrl &printer)
{
    return printerRequest(0x000A, printer);
}

std::shared_ptr<IPPRequest> IPPRequest::printerCreateSubscriptionRequest(const QUrl &printer, const QStringList &events)
{
    auto request = printerRequest(0x0016, printer);
    if (!request || !request->setNotifyEvents(events))
        return nullptr;
    return request;
}

std::shared_ptr<IPPRequest> IPPRequest::printerAvailableSubscriptionsRequest(const QUrl &p)
{
    return printerRequest(0x0019, p);
}
std::shared_ptr<IPPRequest> IPPRequest::printerPauseRequest(const QUrl &p)
{
    return printerRequest(0x0010, p);
}
std::shared_ptr<IPPRequest> IPPRequest::printerResumeRequest(const QUrl &p)
{
    return printerRequest(0x0011, p);
}
std::shared_ptr<IPPRequest> IPPRequest::printerPurgeJobsRequest(const QUrl &p)
{
    return printerRequest(0x0012, p);
}

std::shared_ptr<IPPRequest> IPPRequest::printerRemoveQueueRequest(const QUrl &printer)
{
    // Built without the shared helper, so setShouldSetupUserName is not called for this operation.
    // The request itself cannot be null; only the URI can be refused.
    auto request = requestWithId(0x4004);
    if (!request->setPrinterURI(printer))
        return nullptr;
    return request;
}

std::shared_ptr<IPPRequest> IPPRequest::printerSetDefaultRequest(const QUrl &p)
{
    return printerRequest(0x400A, p);
}
std::shared_ptr<IPPRequest> IPPRequest::printerAddModifyQueueRequest(const QUrl &p)
{
    return printerRequest(0x4003, p);
}
std::shared_ptr<IPPRequest> IPPRequest::serverAvailablePrintersRequest()
{
    return requestWithId(0x4002);
}
std::shared_ptr<IPPRequest> IPPRequest::serverAvailableDevicesRequest()
{
    return requestWithId(0x400B);
}
std::shared_ptr<IPPRequest> IPPRequest::serverAvailableSubcsriptionsRequest()
{
    return printerRequest(0x0019, localServer());
}

std::shared_ptr<IPPRequest> IPPRequest::serverCreateSubscriptionRequest(const QStringList &events)
{
    auto request = printerRequest(0x0016, localServer());
    if (!request || !request->setNotifyEvents(events))
        return nullptr;
    return request;
}

std::shared_ptr<IPPRequest> IPPRequest::serverAvailableJobsRequest()
{
    return printerJobsRequest(localServer());
}
std::shared_ptr<IPPRequest> IPPRequest::serverDefaultPrintQueueRequest()
{
    return printerRequest(0x4001, localServer());
}

void IPPRequest::_addPrinterFilteringAttributes(quint32 mask)
{
    addOperationValue(IPPValue::enumeration(0), QStringLiteral("printer-type"));
    // Widening to 64 bits keeps a mask with its top bit set positive.
    addOperationValue(IPPValue::enumeration(qint64(mask)), QStringLiteral("printer-type-mask"));
}

namespace {
std::shared_ptr<IPPRequest> filtered(quint32 mask)
{
    // No target URI is involved, so unlike the printer factories this one has no null case.
    auto request = IPPRequest::requestWithId(0x4002);
    request->_addPrinterFilteringAttributes(mask);
    return request;
}
} // namespace

std::shared_ptr<IPPRequest> IPPRequest::serverAvailableLocalPrintersRequest()
{
    return filtered(0);
}
std::shared_ptr<IPPRequest> IPPRequest::serverAvailableRemotePrintersRequest()
{
    return filtered(0x2);
}
std::shared_ptr<IPPRequest> IPPRequest::serverAvailableColorPrintersRequest()
{
    return filtered(0x8);
}
std::shared_ptr<IPPRequest> IPPRequest::serverAvailableGrayscalePrintersRequest()
{
    return filtered(0x4);
}
std::shared_ptr<IPPRequest> IPPRequest::serverAvailableNotSharedPrintersRequest()
{
    return filtered(0x200000);
}
std::shared_ptr<IPPRequest> IPPRequest::serverAvailablePrintersRequringAuthenticationRequest()
{
    return filtered(0x400000);
}

std::shared_ptr<IPPRequest> IPPRequest::subscriptionOperation(
    qint32 operation, qint32 subscriptionId, const QUrl &target)
{
    // Shared by the attribute, renew and cancel operations, which differ only in their code. A
    // refused target or id gives null.
    auto request = printerRequest(operation, target);
    if (!request || !request->setSubscriptionId(subscriptionId))
        return nullptr;
    return request;
}

std::shared_ptr<IPPRequest> IPPRequest::subscriptionAttributesRequest(qint32 id, const QUrl &t)
{
    return subscriptionOperation(0x0018, id, t);
}
std::shared_ptr<IPPRequest> IPPRequest::subscriptionReNewRequest(qint32 id, const QUrl &t)
{
    return subscriptionOperation(0x001A, id, t);
}
std::shared_ptr<IPPRequest> IPPRequest::subscriptionCancelRequest(qint32 id, const QUrl &t)
{
    return subscriptionOperation(0x001B, id, t);
}

std::shared_ptr<IPPRequest> IPPRequest::subscriptionGetNotificationsRequest(qint32 subscriptionId, const QUrl &target)
{
    auto request = printerRequest(0x001C, target);
    if (!request
        || !request->addOperationValue(IPPValue::array(QList<IPPValuePtr> { IPPValue::integer(subscriptionId) }),
            QStringLiteral("notify-subscription-ids")))
        return nullptr;
    return request;
}

namespace {
const bool keyedRequestRegistered = [] {
    platform::KeyedUnarchiver::registerClass(
        QStringLiteral("IPPRequest"), [](platform::KeyedUnarchiver &coder) -> std::shared_ptr<platform::Coding> {
            // Naming IPPRequest here creates a real request, so its own didDecode runs, fills the
            // cache slots and marks the mandatory attributes as present.
            return IPPMessage::decodeKeyed<IPPRequest>(coder);
        });
    return true;
}();
} // namespace
