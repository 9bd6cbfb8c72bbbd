/*
 * Builds IPP requests, sends them and passes the answers on to the caller. A factory or
 * constructor fixes the operation id, the add and set methods put checked values into the
 * operation, subscription or job group, and sendTo then takes the network target separately.
 * During an exchange the request holds a connection handler and is itself that handler's delegate;
 * the caller listens through an IPPRequestDelegate or a completion handler. Mandatory attributes
 * go in lazily from const methods, which is why the cached groups and the install flag are
 * mutable, and why whatever shapes those attributes has to be set first.
 */
#pragma once

#include "IPPConnectionHandler.h"
#include "IPPMessage.h"
#include "IPPResponse.h"

#include <QtCore/QIODevice>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace platform {
class RunLoop;
}

class IPPRequest;

// What a request tells about its exchange; every method is optional.
class IPPRequestDelegate
{
public:
    virtual ~IPPRequestDelegate() = default;
    virtual void requestDidReceiveResponse(
        IPPRequest *, const std::shared_ptr<IPPResponse> &, const platform::ErrorPtr &)
    { }
    // A document to send after the encoded request (not owned; must outlive the exchange).
    virtual QIODevice *dataStreamForRequest(IPPRequest *) { return nullptr; }
    // Where the document data after the response goes (not owned).
    virtual QIODevice *dataStreamForResponse(const std::shared_ptr<IPPResponse> &, IPPRequest *) { return nullptr; }
    virtual void responseDidReceiveDataStream(const std::shared_ptr<IPPResponse> &, QIODevice *, IPPRequest *) { }
    // The printer asks for credentials; answer from inside the call. Left unanswered, the request
    // ends with the printer's refusal.
    virtual void requestDidReceiveAuthenticationChallenge(IPPRequest *, platform::URLAuthenticationChallenge &) { }
};

// A request sent to a printer or print server. It installs "attributes-charset",
// "attributes-natural-language" and, when made for a job or printer, "requesting-user-name"
// before it is first written.
class IPPRequest : public IPPMessage,
                   public IIPPConnectionHandlerDelegate,
                   public std::enable_shared_from_this<IPPRequest>
{
public:
    using CompletionHandler
        = std::function<void(IPPRequest *, const std::shared_ptr<IPPResponse> &, const platform::ErrorPtr &)>;

    IPPRequest();
    // explicit keeps a bare number, such as a subscription id, from turning into a request
    // unnoticed.
    explicit IPPRequest(qint32 operationId);
    ~IPPRequest() override;

    // Returns a shared_ptr because the class relies on enable_shared_from_this: shared_from_this()
    // throws std::bad_weak_ptr on a request that no shared_ptr owns, for instance one on the
    // stack.
    static std::shared_ptr<IPPRequest> requestWithId(qint32 operationId);
    // isJob tells whether uri names a job or a printer; the two wrappers below spell this out, so
    // callers need not pass a bare true or false.
    static std::shared_ptr<IPPRequest> requestWithId(qint32 operationId, const QUrl &uri, bool isJob);
    static std::shared_ptr<IPPRequest> requestWithIdJobURI(qint32 operationId, const QUrl &jobURI)
    {
        return requestWithId(operationId, jobURI, true);
    }
    static std::shared_ptr<IPPRequest> requestWithIdPrinterURI(qint32 operationId, const QUrl &printerURI)
    {
        return requestWithId(operationId, printerURI, false);
    }
    static std::shared_ptr<IPPRequest> initWithDataRepresentation(const QByteArray &data)
    {
        return messageWithDataRepresentation<IPPRequest>(data);
    }
    // The request's message and cached groups; the copy shares the group objects.
    std::shared_ptr<IPPRequest> copy() const;

    static const QHash<qint32, QString> &operationIdToNameSpec();
    static QString operationName(qint32 operationId);
    // Not a setting of one request: the factory is moved on to IPPConnectionHandler, which keeps
    // the registration.
    static void registerConnectionHandlerClass(IPPConnectionHandler::Factory factory)
    {
        IPPConnectionHandler::registerConnectionHandlerClass(std::move(factory));
    }

    QString archiveClassName() const override { return QStringLiteral("IPPRequest"); }
    // IPP puts a request's operation id and a response's status code in the same header field, so
    // both live in the message's tag. Changing the tag changes the operation and its codename with
    // it.
    qint32 operationId() const { return tag(); }
    QString operationCodename() const override { return operationName(tag()); }
    QString description() const override;

    IPPRequestDelegate *delegate() const { return m_delegate; }
    // A plain pointer that is neither owned nor cleared when its object dies. Set it to nullptr
    // before destroying a delegate that the request could still call.
    void setDelegate(IPPRequestDelegate *delegate) { m_delegate = delegate; }
    platform::RunLoop *runLoop() const { return m_runLoop; }
    // Held in a QPointer, so the request does not keep the loop alive and runLoop() answers
    // nullptr once the loop is destroyed.
    void setRunLoop(platform::RunLoop *runLoop) { m_runLoop = runLoop; }
    // Where the exchange runs and its answers arrive; takes precedence over the run loop.
    platform::RunLoop *delegateQueue() const { return m_delegateQueue; }
    void setDelegateQueue(platform::RunLoop *queue) { m_delegateQueue = queue; }
    double timeoutInterval() const { return m_timeoutInterval; }
    void setTimeoutInterval(double seconds) { m_timeoutInterval = seconds; }
    QString currentLanguage() const;
    // Writes the field only. An "attributes-natural-language" that is already installed does not
    // change, so set the language before groups() is first called; the same goes for the user
    // name.
    void setCurrentLanguage(const QString &language) { m_currentLanguage = language; }
    QString currentUserName() const;
    void setCurrentUserName(const QString &name) { m_currentUserName = name; }
    bool shouldSetupCharsetAndLanguage() const { return m_shouldSetupCharsetAndLanguage; }
    void setShouldSetupCharsetAndLanguage(bool setup) { m_shouldSetupCharsetAndLanguage = setup; }
    bool shouldSetupUserName() const { return m_shouldSetupUserName; }
    // Off by default, unlike the charset and language switch. Both switches are plain flags:
    // turning one off later takes out no attribute that is already there.
    void setShouldSetupUserName(bool setup) { m_shouldSetupUserName = setup; }

    // Installs the mandatory attributes once, then answers the groups.
    QList<IPPAttributeGroupPtr> groups() const override;
    // By group tag: operation, job, printer, unsupported, subscription, event notification.
    QList<IPPAttributeGroupPtr> sortedGroupsForIPPCoding() const override;
    // These are const so that the const groups() can set them off, yet they add attributes.
    // Reading the groups can therefore modify the request, and two threads must not do it on one
    // request without a lock.
    void setupDefaultRequestAttributes() const;
    void setupRequestingUserNameAttribute() const;
    void setupMandatoryAttributes() const;

    // Each of the three groups has its own slot, so values added one after another gather in one
    // group instead of a new one per call. The inline add methods use the result without a null
    // test, so these must yield a group.
    IPPAttributeGroupPtr cachedOperationGroup() const;
    IPPAttributeGroupPtr cachedSubscriptionGroup() const;
    IPPAttributeGroupPtr cachedJobGroup() const;

    void addOperationAttribute(const IPPAttributePtr &attribute) { cachedOperationGroup()->addAttribute(attribute); }
    void addSubscriptionAttribute(const IPPAttributePtr &attribute)
    {
        cachedSubscriptionGroup()->addAttribute(attribute);
    }
    void addJobAttribute(const IPPAttributePtr &attribute) { cachedJobGroup()->addAttribute(attribute); }
    // Each adds nothing and answers false when the value is absent (it failed its check).
    bool addOperationValue(const IPPValuePtr &value, const QString &name);
    bool addSubscriptionValue(const IPPValuePtr &value, const QString &name);
    bool addJobTemplateValue(const IPPValuePtr &value, const QString &name);
    void addNamedValues(const QMap<QString, IPPValuePtr> &namedValues, const QString &groupName);
    bool setRequestedAttributes(const QStringList &names);
    bool setJobURI(const QUrl &uri);
    bool setPrinterURI(const QUrl &uri);

    // ---- exchange ----
    void sendTo(const QUrl &target);
    // The handler is stored in the request. If it captures a shared_ptr to that same request, the
    // two keep each other alive until the stored handler is cleared; use the raw pointer passed to
    // it instead.
    void sendTo(const QUrl &target, CompletionHandler completionHandler);
    void cancel();
    // Holding a connection handler is the sole sign of a running exchange, so code that ends one
    // has to reset m_requestHandler.
    bool isInProgress() const { return bool(m_requestHandler); }
    // A reference to the member itself, empty when idle. Copy the shared_ptr if the handler must
    // stay alive after the request lets go of it.
    const std::shared_ptr<IPPConnectionHandler> &requestHandler() const { return m_requestHandler; }
    // The encoded request followed by the delegate's document, or nothing without one.
    std::unique_ptr<QIODevice> messageStream();

    // The four connection handler callbacks mirror methods of IPPRequestDelegate. Mind the
    // argument order when passing them on: the handler hands over the data device before the
    // response, the delegate takes the response first.
    void connectionHandlerDidReceiveResponse(
        IPPConnectionHandler *, const std::shared_ptr<IPPResponse> &, const platform::ErrorPtr &) override;
    QIODevice *connectionHandlerDataStreamForResponse(
        IPPConnectionHandler *, const std::shared_ptr<IPPResponse> &) override;
    void connectionHandlerDidReceiveDataStream(
        IPPConnectionHandler *, QIODevice *, const std::shared_ptr<IPPResponse> &) override;
    void connectionHandlerDidReceiveAuthenticationChallenge(
        IPPConnectionHandler *, platform::URLAuthenticationChallenge &challenge) override;
    // Gives the handler's side an owning pointer, with which it can hold the request through a
    // callback that drops the last other reference, such as a completion handler that resets the
    // caller's pointer.
    std::shared_ptr<IIPPConnectionHandlerDelegate> keepAlive() override;

    // ---- ready-made operations ----
    static std::shared_ptr<IPPRequest> jobAttributesRequest(const QUrl &job);
    // The address given to these factories names the printer or job the request is about. It does
    // not choose where the request goes; sendTo needs its own target.
    static std::shared_ptr<IPPRequest> jobCreateRequest(const QUrl &printer);
    static std::shared_ptr<IPPRequest> jobPrintRequest(const QUrl &printer);
    static std::shared_ptr<IPPRequest> validateJobRequest(const QUrl &printer);
    static std::shared_ptr<IPPRequest> jobCancelRequest(const QUrl &job);
    static std::shared_ptr<IPPRequest> jobHoldRequest(const QUrl &job);
    static std::shared_ptr<IPPRequest> jobReleaseRequest(const QUrl &job);
    static std::shared_ptr<IPPRequest> jobRestartRequest(const QUrl &job);
    // The job comes first, the destination second. Both are QUrl, so swapped arguments still
    // compile.
    static std::shared_ptr<IPPRequest> jobMoveRequest(const QUrl &job, const QUrl &destination);
    static std::shared_ptr<IPPRequest> jobAvailableSubscriptionsRequest(const QUrl &job);
    // Nothing when the job address yields no job id.
    static std::shared_ptr<IPPRequest> jobCreateSubscriptionRequest(
        const QUrl &job, const QUrl &target, const QStringList &events);
    static std::shared_ptr<IPPRequest> printerAttributesRequest(const QUrl &printer);
    static std::shared_ptr<IPPRequest> printerJobsRequest(const QUrl &printer);
    static std::shared_ptr<IPPRequest> printerCreateSubscriptionRequest(const QUrl &printer, const QStringList &events);
    static std::shared_ptr<IPPRequest> printerAvailableSubscriptionsRequest(const QUrl &printer);
    static std::shared_ptr<IPPRequest> printerPauseRequest(const QUrl &printer);
    static std::shared_ptr<IPPRequest> printerResumeRequest(const QUrl &printer);
    static std::shared_ptr<IPPRequest> printerPurgeJobsRequest(const QUrl &printer);
    static std::shared_ptr<IPPRequest> printerRemoveQueueRequest(const QUrl &printer);
    static std::shared_ptr<IPPRequest> printerSetDefaultRequest(const QUrl &printer);
    static std::shared_ptr<IPPRequest> printerAddModifyQueueRequest(const QUrl &printer);
    // The server requests take no address, as they concern no single job or printer; the target
    // given to sendTo alone decides which server answers.
    static std::shared_ptr<IPPRequest> serverAvailablePrintersRequest();
    static std::shared_ptr<IPPRequest> serverAvailableDevicesRequest();
    static std::shared_ptr<IPPRequest> serverAvailableSubcsriptionsRequest();
    static std::shared_ptr<IPPRequest> serverCreateSubscriptionRequest(const QStringList &events);
    static std::shared_ptr<IPPRequest> serverAvailableJobsRequest();
    static std::shared_ptr<IPPRequest> serverDefaultPrintQueueRequest();
    static std::shared_ptr<IPPRequest> serverAvailableLocalPrintersRequest();
    static std::shared_ptr<IPPRequest> serverAvailableRemotePrintersRequest();
    static std::shared_ptr<IPPRequest> serverAvailableColorPrintersRequest();
    static std::shared_ptr<IPPRequest> serverAvailableGrayscalePrintersRequest();
    static std::shared_ptr<IPPRequest> serverAvailableNotSharedPrintersRequest();
    static std::shared_ptr<IPPRequest> serverAvailablePrintersRequringAuthenticationRequest();
    // The operation id comes before the subscription id, and both are qint32, so a swap compiles.
    // The four named calls below take no operation id and avoid that risk.
    static std::shared_ptr<IPPRequest> subscriptionOperation(
        qint32 operation, qint32 subscriptionId, const QUrl &target);
    static std::shared_ptr<IPPRequest> subscriptionAttributesRequest(qint32 subscriptionId, const QUrl &target);
    static std::shared_ptr<IPPRequest> subscriptionReNewRequest(qint32 subscriptionId, const QUrl &target);
    static std::shared_ptr<IPPRequest> subscriptionCancelRequest(qint32 subscriptionId, const QUrl &target);
    static std::shared_ptr<IPPRequest> subscriptionGetNotificationsRequest(qint32 subscriptionId, const QUrl &target);
    void _addPrinterFilteringAttributes(quint32 mask);

    // ---- attribute setters and getters ----
    QVariant jobURI() const { return attributeValueForKey(QStringLiteral("job-uri")); }
    QVariant printerURI() const { return attributeValueForKey(QStringLiteral("printer-uri")); }
    // When IPPValue::URI refuses an address it gives no value, so addOperationValue adds no
    // "device-uri" and answers false. The other one-line setters chain the same two steps, so
    // their result is worth checking.
    bool setDeviceURI(const QUrl &uri) { return addOperationValue(IPPValue::URI(uri), QStringLiteral("device-uri")); }
    QVariant deviceURI() const { return attributeValueForKey(QStringLiteral("device-uri")); }
    bool setPrinterIsAcceptingJobs(bool accepting)
    {
        return addOperationValue(IPPValue::boolean(accepting), QStringLiteral("printer-is-accepting-jobs"));
    }
    bool printerIsAcceptingJobs() const;
    bool setPrinterInfo(const QString &info)
    {
        // Text without a language of its own is read in the language named by the request's
        // "attributes-natural-language".
        return addOperationValue(IPPValue::textWithoutLanguage(info), QStringLiteral("printer-info"));
    }
    QVariant printerInfo() const { return attributeValueForKey(QStringLiteral("printer-info")); }
    bool setPrinterLocation(const QString &location)
    {
        return addOperationValue(IPPValue::textWithoutLanguage(location), QStringLiteral("printer-location"));
    }
    QVariant printerLocation() const { return attributeValueForKey(QStringLiteral("printer-location")); }
    bool setPrinterState(qint32 state)
    {
        // Sent as an enum, not as an integer like the subscription id below: IPP gives the two
        // different value tags, and a receiver may reject the right number under the wrong tag.
        return addOperationValue(IPPValue::enumeration(state), QStringLiteral("printer-state"));
    }
    QVariant printerState() const { return attributeValueForKey(QStringLiteral("printer-state")); }
    bool setPrinterStateMessage(const QString &message)
    {
        return addOperationValue(IPPValue::textWithoutLanguage(message), QStringLiteral("printer-state-message"));
    }
    QVariant printerStateMessage() const { return attributeValueForKey(QStringLiteral("printer-state-message")); }
    bool setAllowedUserNames(const QStringList &names);
    QVariant allowedUserNames() const { return attributeValueForKey(QStringLiteral("requesting-user-name-allowed")); }
    bool setDeniedUserNames(const QStringList &names);
    QVariant deniedUserNames() const { return attributeValueForKey(QStringLiteral("requesting-user-name-denied")); }
    bool setPrinterIsShared(bool shared)
    {
        return addOperationValue(IPPValue::boolean(shared), QStringLiteral("printer-is-shared"));
    }
    bool setSubscriptionId(qint32 id)
    {
        // Goes into the operation group because it points at an existing subscription. The
        // delivery settings below go into the subscription group, as they describe a new one.
        return addOperationValue(IPPValue::integer(id), QStringLiteral("notify-subscription-id"));
    }
    QVariant subscriptionId() const { return attributeValueForKey(QStringLiteral("notify-subscription-id")); }
    bool setNotifyEvents(const QStringList &events);
    QVariantList notifyEvents() const;
    bool setIPPGetDeliverySchema()
    {
        // Pull delivery: the client fetches the events itself. IPP wants either this or a
        // recipient address in a subscription, and neither setter removes the other's attribute,
        // so call just one of them.
        return addSubscriptionValue(IPPValue::keyword(QStringLiteral("ippget")), QStringLiteral("notify-pull-method"));
    }
    bool setPushDeliverySchemaWithRecipient(const QUrl &recipient)
    {
        return addSubscriptionValue(IPPValue::URI(recipient), QStringLiteral("notify-recipient-uri"));
    }

protected:
    void didDecode() override;

private:
    // slot refers to one of the mutable members below, which lets a const method fill it; tag says
    // which kind of group belongs there.
    IPPAttributeGroupPtr cachedGroup(IPPAttributeGroupPtr &slot, int tag) const;
    bool addValue(const IPPAttributeGroupPtr &group, const IPPValuePtr &value, const QString &name);

    IPPRequestDelegate *m_delegate = nullptr;
    QPointer<platform::RunLoop> m_runLoop;
    QPointer<platform::RunLoop> m_delegateQueue;
    double m_timeoutInterval = 60.0;
    mutable QString m_currentLanguage;
    mutable QString m_currentUserName;
    mutable IPPAttributeGroupPtr m_cachedOperationGroup;
    mutable IPPAttributeGroupPtr m_cachedSubscriptionGroup;
    mutable IPPAttributeGroupPtr m_cachedJobGroup;
    std::shared_ptr<IPPConnectionHandler> m_requestHandler;
    // Can be empty, as one sendTo takes no handler. Calling an empty std::function throws
    // std::bad_function_call, so test it first.
    CompletionHandler m_completionHandler;
    bool m_shouldSetupCharsetAndLanguage = true;
    bool m_shouldSetupUserName = false;
    // Keeps a second call of groups() from adding the charset, language and user name again.
    mutable bool m_mandatoryAttributesInstalled = false;
};
