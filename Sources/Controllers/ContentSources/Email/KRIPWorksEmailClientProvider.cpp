/*
 * Runs the account's mail operations on a protocol client and reports each result to the delegate.
 * The constructor picks the client by protocol from a shared table of makers. Most operations
 * clear the interrupt flag, announce themselves and hand their steps to runOperation(), which
 * connects, turns exceptions into errors and sends exactly one closing notice, of success, failure
 * or interruption. A session stays open between successful operations and is closed after a
 * failure. Account verification has its own loop, since it must try several forms of the user
 * name.
 */
#include "KRIPWorksEmailClientProvider.h"

#include "KRErrorEmailClientError.h"
#include "KRIPWorksSSLIMAPSClient.h"
#include "KRIPWorksSSLPOPSClient.h"

#include "foundation/MPReachability.h"

#include <QtCore/QHash>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QHostInfo>

#include <mutex>

namespace {

// Guards the table of makers below; hold it for every access to the table.
std::mutex &ipworksClientMakersMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The table is built on the first call. C++ protects that first construction against concurrent
// callers, but not later reads and inserts, which need the mutex.
QHash<QString, KRIPWorksEmailClientProvider::EmailClientMaker> &ipworksClientMakers()
{
    static QHash<QString, KRIPWorksEmailClientProvider::EmailClientMaker> makers {
        { KREmailAccountBase::POP3Protocol, [] { return std::make_shared<KRIPWorksSSLPOPSClient>(); } },
        { KREmailAccountBase::IMAPProtocol, [] { return std::make_shared<KRIPWorksSSLIMAPSClient>(); } },
    };
    return makers;
}

// The engine of every e-mail client from start-up on.
const bool ipworksProviderInstalled = [] {
    KRIPWorksEmailClientProvider::install();
    return true;
}();

// Server texts and the codes they stand for, searched in this order, ignoring case. Standard
// servers answer a wrong password with the IMAP response code or the POP3 one of RFC 3206.
struct IPWorksErrorText
{
    const char *text;
    qint32 code;
};
// The first match wins, so specific texts must stay above general ones: "[AUTHENTICATIONFAILED]
// Application-specific password required" has to ask for such a password and not report a wrong
// one.
constexpr IPWorksErrorText kIPWorksErrorTexts[] = {
    { "Application-specific password required", EmailClientError::ApplicationSpecificPasswordRequiredError },
    { "Exceeded the login limit", EmailClientError::LoginLimitExceededError },
    { "-ERR Authentication failed.", EmailClientError::WrongUserNameOrPasswordError },
    { "Incorrect username or password", EmailClientError::WrongUserNameOrPasswordError },
    { "NO LOGIN", EmailClientError::WrongUserNameOrPasswordError },
    { "Invalid username or password", EmailClientError::WrongUserNameOrPasswordError },
    { "Invalid credentials", EmailClientError::WrongUserNameOrPasswordError },
    { "[AUTHENTICATIONFAILED]", EmailClientError::WrongUserNameOrPasswordError },
    { "-ERR [AUTH]", EmailClientError::WrongUserNameOrPasswordError },
};

bool ipworksHostResolves(const QString &host)
{
    // A literal IP address needs no lookup. For a name, the call below blocks until the resolver
    // answers.
    if (QHostAddress(host).isNull() == false)
        return true;
    return QHostInfo::fromName(host).error() == QHostInfo::NoError;
}

} // namespace

void KRIPWorksEmailClientProvider::install()
{
    // Each provider works on a copy of the account, so the form that verifyAccount() stores goes
    // into the provider's own account.
    KREmailClientProvider::setProviderFactory([](const KREmailAccountBasePtr &account) -> KREmailClientProviderPtr {
        return std::make_shared<KRIPWorksEmailClientProvider>(account->copy());
    });
}

void KRIPWorksEmailClientProvider::registerEmailClientClass(const QString &protocol, EmailClientMaker maker)
{
    // Replaces a maker already registered for the protocol. Providers that have made their client
    // keep it; the new maker serves later calls of setupEmailClient().
    std::lock_guard lock(ipworksClientMakersMutex());
    ipworksClientMakers().insert(protocol, std::move(maker));
}

KRIPWorksEmailClientProvider::KRIPWorksEmailClientProvider(const KREmailAccountBasePtr &account)
    : KREmailClientProviderBase(account)
{
    Q_UNUSED(ipworksProviderInstalled);
    setupEmailClient();
}

KRIPWorksEmailClientProvider::~KRIPWorksEmailClientProvider()
{
    resetTimeoutTimer();
    // An exception leaving a destructor would end the program, so a failed log-out is swallowed.
    try {
        if (m_emailClient && m_emailClient->connected())
            m_emailClient->disconnect();
    } catch (const KRIPWorksException &) { }
}

bool KRIPWorksEmailClientProvider::isConnected() const
{
    return m_emailClient && m_emailClient->connected();
}

bool KRIPWorksEmailClientProvider::isServerSearchSupported() const
{
    return emailAccount() && emailAccount()->protocol() == KREmailAccountBase::IMAPProtocol && m_emailClient;
}

void KRIPWorksEmailClientProvider::setupEmailClient()
{
    // An existing client is kept and only brought back to a disconnected state; to get a new
    // object, reset m_emailClient first, as verifyAccount() does. A busy client is interrupted
    // before it is disconnected.
    if (m_emailClient) {
        if (!m_emailClient->idle())
            m_emailClient->interrupt();
        m_emailClient->disconnect();
        return;
    }
    EmailClientMaker maker;
    {
        // The maker is copied out under the lock but called after it is released: a maker that
        // registered another would otherwise lock the same non-recursive mutex twice.
        std::lock_guard lock(ipworksClientMakersMutex());
        maker = ipworksClientMakers().value(emailAccount() ? emailAccount()->protocol() : QString());
    }
    // For an unknown protocol the maker is empty and m_emailClient stays null;
    // requireEmailClient() then turns that into an exception.
    if (maker)
        m_emailClient = maker();
}

// Gives the steps of an operation a client they need not test for null. With no client it throws
// the type that runOperation() already translates, so the delegate gets an ordinary failure
// carrying this reason.
KRIPWorksSSLEmailClient &KRIPWorksEmailClientProvider::requireEmailClient()
{
    if (!m_emailClient)
        throw KRIPWorksException { QStringLiteral("NoClient"), QStringLiteral("Unsupported mail protocol") };
    return *m_emailClient;
}

void KRIPWorksEmailClientProvider::configureEmailClientWithForm(const QString &form)
{
    // User, server and password belong to a session from its start, so a live one is left as it
    // is.
    if (m_emailClient && m_emailClient->connected())
        return;
    setupEmailClient();
    KRIPWorksSSLEmailClient &client = requireEmailClient();
    client.doEvents();
    const KREmailAccountBasePtr account = emailAccount();
    client.setUser(account->accountWithForm(form));
    client.setMailServer(account->hostname());
    client.setPassword(account->password());
    client.setMailPort(qint32(account->port()));
    // Without SSL the connection is upgraded whenever the server offers it: the password never goes
    // in the clear to a server that can take it over TLS.
    client.setSSLStartMode(account->isUsingSSL() ? 0 : 2);
}

void KRIPWorksEmailClientProvider::configureEmailClient()
{
    const KREmailAccountBasePtr account = emailAccount();
    // The form found by verifyAccount() comes first. Without one, the last of the account's forms
    // is used, and with no forms at all an empty form is passed on.
    QString form = account->defaultAccountForm();
    if (form.isEmpty() && !account->accountForms().isEmpty())
        form = account->accountForms().constLast();
    configureEmailClientWithForm(form);
}

void KRIPWorksEmailClientProvider::connect()
{
    // Lets every operation call connect() freely: an open session is reused and nothing is
    // configured again.
    if (m_emailClient && m_emailClient->connected())
        return;
    configureEmailClient();
    requireEmailClient().connect();
}

// Judges by the server's text alone; the code is ignored. Null means that the text is not in the
// table, and the caller then supplies a general error.
KRErrorPtr KRIPWorksEmailClientProvider::emailClientErrorWithCode(qint32, const QString &description)
{
    for (const IPWorksErrorText &entry : kIPWorksErrorTexts) {
        if (description.contains(QLatin1String(entry.text), Qt::CaseInsensitive))
            return EmailClientError::emailClientErrorWithCode(entry.code);
    }
    return nullptr;
}

KRErrorPtr KRIPWorksEmailClientProvider::lastEmailClientError()
{
    if (!m_emailClient)
        return nullptr;
    // The client's own refusals are checked before the server's text, since they name the cause
    // exactly.
    if (m_emailClient->isCertificateRefused())
        return EmailClientError::emailClientErrorWithCode(EmailClientError::ServerCertificateNotTrustedError);
    if (m_emailClient->isUpgradeRefused())
        return EmailClientError::emailClientErrorWithCode(EmailClientError::SecureConnectionNotStartedError);
    return emailClientErrorWithCode(m_emailClient->lastErrorCode(), m_emailClient->lastError());
}

KRErrorPtr KRIPWorksEmailClientProvider::lastEmailClientErrorWithException(const KRIPWorksException &exception)
{
    // A recognised cause is preferred; otherwise the reason from the exception becomes the
    // description of an unknown error.
    if (KRErrorPtr error = lastEmailClientError())
        return error;
    return EmailClientError::unknownEmailClientErrorWithDescription(exception.reason);
}

bool KRIPWorksEmailClientProvider::emailBoxCanBeSelected(qint32 index) const
{
    // The index refers to the client's current mailbox listing, and the client must not be null.
    return !m_emailClient->mailboxListFlags(index).contains(QStringLiteral("Noselect"), Qt::CaseInsensitive);
}

void KRIPWorksEmailClientProvider::onFinishOperationWithError(const KRErrorPtr &error)
{
    try {
        // After a failure the state of the session is uncertain, so it is closed and the next
        // operation logs in anew. After an interruption it is left alone.
        if (error && !m_interrupted.load())
            disconnect();
    } catch (const KRIPWorksException &) { }
}

void KRIPWorksEmailClientProvider::notifyFailure(const KRErrorPtr &error)
{
    // Reads and clears the flag in one atomic step, so an interruption is reported once. Its error
    // is dropped, because the failure is only the result of the stop that was asked for.
    if (m_interrupted.exchange(false)) {
        notifyDelegateDidInterruptWithError(nullptr);
        return;
    }
    notifyDelegateDidFailWithError(error ? error : EmailClientError::unknownEmailClientError());
}

void KRIPWorksEmailClientProvider::scheduleTimeoutTimer()
{
    // At most one timer is pending; a leftover one could otherwise cut off a later attempt.
    resetTimeoutTimer();
    // Aimed at the kit client, not the engine: a time-out is a failed attempt, not an interruption.
    std::weak_ptr<KRIPWorksSSLEmailClient> target = m_emailClient;
    // The weak pointer keeps the timer from prolonging the client's life: if verifyAccount() has
    // replaced the client by then, the timer finds nothing to interrupt.
    m_timeoutTimer = platform::Scheduler::current().schedule(ConnectionTimeout, nullptr, [target] {
        if (auto client = target.lock())
            client->interrupt();
    });
}

void KRIPWorksEmailClientProvider::resetTimeoutTimer()
{
    if (m_timeoutTimer)
        platform::Scheduler::current().cancel(m_timeoutTimer);
    // 0 stands for no timer, which makes repeated calls harmless.
    m_timeoutTimer = 0;
}

// The common frame of the operations. Both functions run before this returns, so callers may
// capture their locals by reference.
void KRIPWorksEmailClientProvider::runOperation(
    const std::function<void()> &steps, const std::function<void()> &didReport)
{
    KRErrorPtr error;
    try {
        // Inside the try block, so that a failed log-in is reported in the same way as a failed
        // step.
        connect();
        steps();
    } catch (const KRIPWorksException &exception) {
        error = lastEmailClientErrorWithException(exception);
    } catch (const KRErrorPtr &thrown) {
        // Steps may throw a finished error, as the message operations do when the message's box is
        // gone; it reaches the delegate unchanged.
        error = thrown;
    } catch (const std::exception &exception) {
        error = EmailClientError::unknownEmailClientErrorWithDescription(QString::fromUtf8(exception.what()));
    } catch (...) {
        error = EmailClientError::unknownEmailClientError();
    }
    // Must run before notifyFailure(), which clears the interrupt flag: the other way round, an
    // interrupted operation would look like a plain failure here and lose its session.
    onFinishOperationWithError(error);
    // The report is made outside the try block, so an exception from a delegate is not taken for a
    // failure of the operation.
    if (error)
        notifyFailure(error);
    else
        didReport();
}

void KRIPWorksEmailClientProvider::verifyAccount()
{
    m_interrupted = false;
    notifyDelegateWillVerify();
    // An open session proves that the account works, so no further attempt is made.
    if (isConnected()) {
        notifyDelegateDidVerify();
        return;
    }
    const KREmailAccountBasePtr account = emailAccount();
    const auto reachability = MPReachability::createWithHostName(account->hostname());
    // Checked before any log-in, so that a missing network or a mistyped host is reported as
    // unreachable and not as a failed log-in for each form.
    if (!reachability || !reachability->isReachable() || !ipworksHostResolves(account->hostname())) {
        notifyFailure(EmailClientError::emailClientErrorWithCode(EmailClientError::HostUnreachableError));
        return;
    }
    // A known default form is the only one tried; otherwise all forms are tried in the account's
    // order.
    const QStringList forms = account->defaultAccountForm().isEmpty() ? account->accountForms()
                                                                      : QStringList { account->defaultAccountForm() };
    // With no forms the loop does not run, and without this start value the account would pass as
    // verified.
    KRErrorPtr error = forms.isEmpty() ? EmailClientError::unknownEmailClientError() : nullptr;
    for (const QString &form : forms) {
        bool connected = false;
        try {
            if (m_emailClient && m_emailClient->connected())
                m_emailClient->disconnect();
            // Each form gets a new client, so that a refusal or error text from the previous
            // attempt cannot be read as the result of this one.
            m_emailClient.reset();
            configureEmailClientWithForm(form);
            // After the configuration, because the timer aims at the client that exists at this
            // moment.
            scheduleTimeoutTimer();
            m_emailClient->connect();
            // Clears the error of an earlier form: if the first is refused and the second
            // accepted, the account is verified. If all fail, the error of the last one is
            // reported.
            error = nullptr;
            connected = true;
        } catch (const KRIPWorksException &exception) {
            error = lastEmailClientErrorWithException(exception);
        }
        resetTimeoutTimer();
        // Tested before the result, so that an interruption stops the remaining forms and no
        // default form is stored.
        if (m_interrupted.load())
            break;
        if (connected) {
            // configureEmailClient() looks here first, so later connections use the form that
            // worked.
            account->setDefaultAccountForm(form);
            break;
        }
    }
    // Verification leaves no session behind; the next operation opens its own. A failed log-out
    // does not change the result.
    try {
        if (m_emailClient && m_emailClient->connected())
            m_emailClient->disconnect();
    } catch (const KRIPWorksException &) { }
    if (error)
        notifyFailure(error);
    else
        notifyDelegateDidVerify();
}

void KRIPWorksEmailClientProvider::interrupt()
{
    // Set before the client is stopped: the operation that fails as a result must already find the
    // flag, or it would report a failure.
    m_interrupted = true;
    try {
        if (m_emailClient && !m_emailClient->idle())
            m_emailClient->interrupt();
    } catch (const KRIPWorksException &) { }
}

void KRIPWorksEmailClientProvider::disconnect()
{
    try {
        if (m_emailClient && m_emailClient->connected()) {
            // A client in the middle of a command is stopped first. Unlike interrupt(), this
            // leaves the flag alone, so the delegate hears of no interruption.
            if (!m_emailClient->idle())
                m_emailClient->interrupt();
            m_emailClient->disconnect();
        }
    } catch (const KRIPWorksException &) { }
}

void KRIPWorksEmailClientProvider::selectEmailBox(const KREmailBoxBasePtr &box)
{
    KRIPWorksSSLEmailClient &client = requireEmailClient();
    // The name must be set first, since selectMailbox() takes no argument and works on the
    // client's current mailbox. The message counts read afterwards are those of this box.
    client.setMailbox(box->name());
    client.selectMailbox();
}

void KRIPWorksEmailClientProvider::reconnectForFreshCount(const KREmailBoxBasePtr &box)
{
    // A POP3 session sees the mailbox as it was at log-in.
    if (isConnected() && emailAccount()->protocol() == KREmailAccountBase::POP3Protocol && box
        && box->numberOfMessages() != KREmailBox::NotFound)
        disconnect();
}

void KRIPWorksEmailClientProvider::fetchEmailBoxes()
{
    m_interrupted = false;
    notifyDelegateWillFetchEmailBoxes();
    QList<KREmailBoxBasePtr> result;
    runOperation(
        [&] {
            KRIPWorksSSLEmailClient &client = requireEmailClient();
            // "*" is IMAP's pattern for all mailboxes at every level. It stays set as the client's
            // mailbox until a box is selected.
            client.setMailbox(QStringLiteral("*"));
            client.listMailboxes();
            QList<KREmailBoxBasePtr> boxes;
            for (qint32 i = 0; i < client.mailboxListCount(); ++i) {
                auto box = KREmailBoxBase::create(client.mailboxListName(i), client.mailboxListSeparator(i));
                if (!box)
                    continue; // a nameless entry names nothing to select
                box->setCanBeSelected(emailBoxCanBeSelected(i));
                boxes.append(box);
            }
            KREmailBoxBasePtr inbox;
            // IMAP treats the name INBOX without regard to case. If no box has that name, the
            // first one listed takes its place.
            for (const KREmailBoxBasePtr &box : boxes) {
                if (box->name().compare(QStringLiteral("INBOX"), Qt::CaseInsensitive) == 0)
                    inbox = box;
            }
            if (!inbox && !boxes.isEmpty())
                inbox = boxes.constFirst();
            if (inbox) {
                selectEmailBox(inbox);
                // Only this box gets a count here; the others are counted on request, each by
                // selecting it.
                inbox->setNumberOfMessages(quint64(client.messageCount()));
            }
            result = KREmailBoxBase::arrangeEmailBoxes(boxes);
        },
        [&] { notifyDelegateDidFetchEmailBoxes(result); });
}

void KRIPWorksEmailClientProvider::fetchNumberOfMessagesInEmailBox(const KREmailBoxBasePtr &box)
{
    m_interrupted = false;
    notifyDelegateWillFetchNumberOfMessagesInEmailBox(box);
    // Has to come before runOperation(), whose connect() would otherwise reuse the old session and
    // its old count.
    reconnectForFreshCount(box);
    runOperation(
        [&] {
            selectEmailBox(box);
            box->setNumberOfMessages(quint64(requireEmailClient().messageCount()));
        },
        [&] { notifyDelegateDidFetchNumberOfMessagesInEmailBox(box); });
}

void KRIPWorksEmailClientProvider::fetchMessagesFromRange(
    const KREmailMessagesRange &range, const KREmailBoxBasePtr &box)
{
    m_interrupted = false;
    notifyDelegateWillFetchMessagesFromRange(range, box);
    reconnectForFreshCount(box);
    QList<KREmailMessageBasePtr> result;
    KREmailMessagesRange reported = range;
    runOperation(
        [&] {
            selectEmailBox(box);
            const quint64 count = quint64(requireEmailClient().messageCount());
            box->setNumberOfMessages(count);
            // The range counts from the newest message. The comparison also prevents an unsigned
            // wrap when the location lies past the end, which gives an empty page instead.
            const quint64 available = count > range.location ? count - range.location : 0;
            const quint64 page
                = range.length != KREmailBox::NotFound && range.length < available ? range.length : available;
            // The client counts from the oldest message, so the range is turned round. With 100
            // messages, location 20 and length 30, 80 are available, the page is 30 and the fetch
            // starts at 50, which covers 50 to 79 and skips the newest 20. With NotFound as length
            // the page is all 80, from 0.
            const QList<KREmailMessageBasePtr> oldestFirst = requireEmailClient().fetchEmailMessagesFromRange(
                KREmailMessagesRange { available - page, page }, box);
            // Reversed, so that the delegate receives the newest message first.
            for (auto it = oldestFirst.crbegin(); it != oldestFirst.crend(); ++it)
                result.append(*it);
            // The delegate is told the real size of the page, which is smaller than requested when
            // the box runs out.
            reported = KREmailMessagesRange { range.location, page };
        },
        [&] { notifyDelegateDidFetchMessages(result, reported, box); });
}

void KRIPWorksEmailClientProvider::searchForMessagesWithCriteria(
    quint32 criteria, const QString &text, const KREmailBoxBasePtr &box)
{
    m_interrupted = false;
    notifyDelegateWillSearchForMessagesWithCriteria(criteria, text, box);
    QList<KREmailMessageBasePtr> result;
    // Answered with an empty result and not an error, without opening a connection.
    if (!isServerSearchSupported()) {
        // Nothing to ask the server: POP3 has no search.
        notifyDelegateDidFindMessages(result, criteria, text, box);
        return;
    }
    runOperation(
        [&] {
            selectEmailBox(box);
            result = KREmailBoxBase::sortedEmailMessages(
                requireEmailClient().searchForMessagesWithCriteria(criteria, text, box));
        },
        [&] { notifyDelegateDidFindMessages(result, criteria, text, box); });
}

void KRIPWorksEmailClientProvider::fetchEmailMessageAdditionalInfo(const KREmailMessageBasePtr &message)
{
    m_interrupted = false;
    notifyDelegateWillFetchEmailMessageAdditionalInfo(message);
    // The details are fetched once per message; a second request succeeds at once without the
    // server.
    if (message->didFetchAdditionalInfo()) {
        notifyDelegateDidFetchEmailMessageAdditionalInfo(message);
        return;
    }
    runOperation(
        [&] {
            const KREmailBoxBasePtr box = message->retainedEmailBox();
            // The message may outlive its box, and without the box there is nothing to select.
            // runOperation() reports the thrown error.
            if (!box)
                throw EmailClientError::unknownEmailClientError();
            selectEmailBox(box);
            requireEmailClient().fetchEmailMessageAdditionalInfo(message);
        },
        [&] { notifyDelegateDidFetchEmailMessageAdditionalInfo(message); });
}

void KRIPWorksEmailClientProvider::fetchEmailMessageBody(const KREmailMessageBasePtr &message)
{
    m_interrupted = false;
    notifyDelegateWillFetchEmailMessageBody(message);
    runOperation(
        [&] {
            const KREmailBoxBasePtr box = message->retainedEmailBox();
            if (!box)
                throw EmailClientError::unknownEmailClientError();
            selectEmailBox(box);
            // The client reports size before fraction, while the delegate takes them the other way
            // round.
            const KREmailMessageBodyPartBasePtr body
                = requireEmailClient().fetchEmailMessageBody(message, [this, message](qint64 size, float fraction) {
                      notifyDelegateFetchingEmailMessageBody(message, double(fraction), size);
                  });
            // Set only after the whole fetch has succeeded, so a failed one leaves the message's
            // body as it was.
            message->setBody(body);
        },
        [&] { notifyDelegateDidFetchEmailMessageBody(message); });
}

void KRIPWorksEmailClientProvider::fetchEmailMessage(
    const KREmailMessageBasePtr &message, const KREmailMessageBodyPartBasePtr &part)
{
    m_interrupted = false;
    notifyDelegateWillFetchEmailMessage(message, part);
    runOperation(
        [&] {
            const KREmailBoxBasePtr box = message->retainedEmailBox();
            if (!box)
                throw EmailClientError::unknownEmailClientError();
            // Spares the selection when the client is already set to this box, as when several
            // parts of one message are fetched in turn.
            if (requireEmailClient().mailbox() != box->name())
                selectEmailBox(box);
            requireEmailClient().fetchEmailMessage(message, part, [this, message, part](qint64, float fraction) {
                notifyDelegateFetchingEmailMessage(message, part, double(fraction));
            });
        },
        [&] { notifyDelegateDidFetchEmailMessage(message, part); });
}

// Works without any notice to the delegate: a failure of the client is dropped, since an unset
// mark does not stop the message from being read. It bypasses runOperation(), so neither the
// interrupt flag nor the session is reset here.
void KRIPWorksEmailClientProvider::markEmailMessageAsSeen(const KREmailMessageBasePtr &message)
{
    try {
        connect();
        requireEmailClient().markEmailMessageAsSeen(message);
    } catch (const KRIPWorksException &) { }
}
