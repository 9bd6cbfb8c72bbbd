/*
 * Runs the engine of one mail account on a thread of its own and reports its results to delegates.
 * A request makes the worker if there is none, grabs a call on the engine as an invocation and
 * queues it as an operation, which the worker's run loop performs. The engine reports to the
 * worker object, which posts each report through the client proxy to a notifyDelegate method,
 * where the client updates its state and calls its delegates. Interrupts go the other way through
 * a second proxy, attached to the worker's loop only while an operation runs.
 */
#include "KREmailClient.h"

#include "KRErrorEmailClientError.h"

#include "foundation/KRInvocationProxy.h"
#include "foundation/MPBackgroundTaskManager.h"
#include "platform/RunLoop.h"
#include "platform/Scheduler.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// What the worker thread and the client share. It is the engine's delegate and the queue's on
// the worker, and hands every report to the client through the client proxy, which the client
// invalidates when it resets: later reports are then dropped.
class KREmailClientWorker;

namespace {

// The worker threads still running. They are detached, so the application's end stops them and
// waits for them: one running into the process's exit would use libraries exit tears down.
struct KREmailWorkerThreads
{
    // Guards both the map and the shutdown flag.
    std::mutex mutex;
    // Notified whenever a worker has taken itself out of the map, so that the application's end
    // can test again whether all are gone.
    std::condition_variable ended;
    // Weak, so that the map keeps no worker alive. The plain pointer is the key by which a worker
    // finds its own entry when it ends.
    QHash<const KREmailClientWorker *, std::weak_ptr<KREmailClientWorker>> running;
    bool shuttingDown = false;
};

KREmailWorkerThreads &emailWorkerThreads()
{
    // Never destroyed: workers may still look at it while the process ends.
    static auto *threads = new KREmailWorkerThreads;
    return *threads;
}

// Takes the mutex itself, which is not recursive: calling this with the mutex already held would
// deadlock.
bool emailWorkersShuttingDown()
{
    auto &threads = emailWorkerThreads();
    std::lock_guard lock(threads.mutex);
    return threads.shuttingDown;
}

void endEmailWorkerThreads();

} // namespace

// Owned jointly by the client and by the thread's closure, so the client can let go of it while an
// operation is still running and the engine stays valid until that thread is done.
class KREmailClientWorker : public KREmailClientProviderDelegate, public KREmailClientOperationQueueDelegate
{
public:
    using ClientProxy = KRInvocationProxy<KREmailClient>;
    using InterruptProxy = KRInvocationProxy<KREmailClientProvider>;

    // The engine and the queue hold this object as a plain pointer, so it is cleared in case
    // either of them outlives the worker through another reference.
    ~KREmailClientWorker() override
    {
        if (provider)
            provider->setDelegate(nullptr);
        if (queue)
            queue->setDelegate(nullptr);
    }

    // The worker thread's body: turns its run loop in slices of at most 1 s while the client wants it.
    static void run(const std::shared_ptr<KREmailClientWorker> &worker)
    {
        // The loop belongs to the calling thread, so it can only be obtained here and not by the
        // client that made the worker. Publishing it under the mutex is what lets wake() find it.
        platform::RunLoop *loop = platform::RunLoop::current();
        {
            std::lock_guard lock(worker->loopMutex);
            worker->runLoop = loop;
        }
        // Tested before the queue is attached as well: a worker whose client reset before the
        // thread got going performs nothing. It also covers a wake() that came before the loop was
        // published and so did nothing.
        if (worker->clientProxy->isValid() && !emailWorkersShuttingDown()) {
            worker->queue->scheduleInRunLoop(loop);
            while (worker->clientProxy->isValid() && !emailWorkersShuttingDown()) {
                // The conditions above are read again after each slice, so even without a wake-up
                // an idle worker notices its end within about 1 s.
                loop->runFor(1000);
                // Interrupts are served only during an operation.
                worker->interruptProxy->removeAllInvocations();
            }
        }
        {
            // Nothing may reach this loop once its thread has gone.
            std::lock_guard lock(worker->loopMutex);
            // Detaching and clearing the pointer happen under the one lock that wake() takes, so
            // wake() sees either a loop that is still in use or null.
            worker->queue->removeFromRunLoop(loop);
            worker->interruptProxy->removeFromRunLoop(loop);
            worker->runLoop = nullptr;
        }
        auto &threads = emailWorkerThreads();
        std::lock_guard lock(threads.mutex);
        // Done after the loop has been given up, so an empty map means that no worker still turns
        // one.
        threads.running.remove(worker.get());
        threads.ended.notify_all();
    }

    // From the creating thread: ends the worker's slice at once unless an operation runs (the
    // worker then ends when that operation has returned).
    void wake()
    {
        // Held until the closure has been posted, so the thread cannot give up its loop between
        // the null test and the call. Before the thread has started and after it has ended there
        // is no loop, and nothing needs waking.
        std::lock_guard lock(loopMutex);
        if (!runLoop)
            return;
        // A weak reference, so that a closure left waiting in the loop does not prolong the
        // worker's life.
        std::weak_ptr<KREmailClientWorker> weak = self;
        runLoop->perform([weak] {
            // The running flag is read inside the closure because that puts the read on the
            // worker's thread, the only one that touches the flag.
            const auto worker = weak.lock();
            if (worker && !worker->operationRunning)
                platform::RunLoop::current()->stop();
        });
    }

    // The call runs later and on another thread, so closures passed here must capture their values
    // by copy and not refer to the engine's locals.
    template <class Call> void toClient(Call call) { clientProxy->call(std::move(call)); }

    // The queue, on the worker.
    void emailClientOperationQueueWillStartOperation(
        KREmailClientOperationQueue *, const KREmailClientOperationPtr &) override
    {
        // Interrupts left over from earlier are dropped before the proxy is attached; in the other
        // order, one meant for the previous operation could stop this one.
        operationRunning = true;
        interruptProxy->removeAllInvocations();
        interruptProxy->scheduleInRunLoop(platform::RunLoop::current());
    }

    void emailClientOperationQueueDidCompleteOperation(
        KREmailClientOperationQueue *, const KREmailClientOperationPtr &) override
    {
        // The reverse of the start: the proxy is detached first and emptied after that, so an
        // interrupt that came too late for this operation is not kept for the next.
        interruptProxy->removeFromRunLoop(platform::RunLoop::current());
        interruptProxy->removeAllInvocations();
        operationRunning = false;
        // Sent after every operation, whether or not the client's own idle flag changes, since
        // operations such as marking a message as seen end without a report of their own here.
        toClient([](KREmailClient &client) { client.notifyDelegateIdleStateDidChange(); });
        // wake() does not stop the loop while an operation runs, so a reset or shutdown that came
        // meanwhile is acted on here. Otherwise the thread would linger until its slice ran out.
        if (!clientProxy->isValid() || emailWorkersShuttingDown())
            platform::RunLoop::current()->stop();
    }

    // The engine, on the worker.
    void emailClientProviderWillVerifyAccount(KREmailClientProvider *) override
    {
        toClient([](KREmailClient &client) { client.notifyDelegateWillVerify(); });
    }
    void emailClientProviderDidVerifyAccount(KREmailClientProvider *engine) override
    {
        // Copied on the worker's thread, so the client reads a snapshot while the engine goes on
        // using its own object. Without an account the client is passed null and keeps its
        // settings.
        const KREmailAccountBasePtr verified = engine->emailAccount() ? engine->emailAccount()->copy() : nullptr;
        toClient([verified](KREmailClient &client) { client.notifyDelegateDidVerify(verified); });
    }
    void emailClientProviderWillFetchEmailBoxes(KREmailClientProvider *) override
    {
        toClient([](KREmailClient &client) { client.notifyDelegateWillFetchEmailBoxes(); });
    }
    void emailClientProviderDidFetchEmailBoxes(KREmailClientProvider *, const QList<KREmailBoxBasePtr> &boxes) override
    {
        toClient([boxes](KREmailClient &client) { client.notifyDelegateDidFetchEmailBoxes(boxes); });
    }
    void emailClientProviderWillFetchNumberOfMessagesInEmailBox(
        KREmailClientProvider *, const KREmailBoxBasePtr &box) override
    {
        toClient([box](KREmailClient &client) { client.notifyDelegateWillFetchNumberOfMessagesInEmailBox(box); });
    }
    void emailClientProviderDidFetchNumberOfMessagesInEmailBox(
        KREmailClientProvider *, const KREmailBoxBasePtr &box) override
    {
        toClient([box](KREmailClient &client) { client.notifyDelegateDidFetchNumberOfMessagesInEmailBox(box); });
    }
    void emailClientProviderWillFetchMessagesFromRange(
        KREmailClientProvider *, const KREmailMessagesRange &range, const KREmailBoxBasePtr &box) override
    {
        toClient([range, box](KREmailClient &client) { client.notifyDelegateWillFetchMessagesFromRange(range, box); });
    }
    void emailClientProviderDidFetchMessages(KREmailClientProvider *, const QList<KREmailMessageBasePtr> &messages,
        const KREmailMessagesRange &range, const KREmailBoxBasePtr &box) override
    {
        toClient([messages, range, box](
                     KREmailClient &client) { client.notifyDelegateDidFetchMessages(messages, range, box); });
    }
    void emailClientProviderWillSearchForMessagesWithCriteria(
        KREmailClientProvider *, quint32 criteria, const QString &text, const KREmailBoxBasePtr &box) override
    {
        toClient([criteria, text, box](
                     KREmailClient &client) { client.notifyDelegateWillSearchForMessages(criteria, text, box); });
    }
    void emailClientProviderDidFindMessages(KREmailClientProvider *, const QList<KREmailMessageBasePtr> &messages,
        quint32 criteria, const QString &text, const KREmailBoxBasePtr &box) override
    {
        toClient([messages, criteria, text, box](
                     KREmailClient &client) { client.notifyDelegateDidFindMessages(messages, criteria, text, box); });
    }
    void emailClientProviderWillFetchEmailMessageAdditionalInfo(
        KREmailClientProvider *, const KREmailMessageBasePtr &message) override
    {
        toClient(
            [message](KREmailClient &client) { client.notifyDelegateWillFetchEmailMessageAdditionalInfo(message); });
    }
    void emailClientProviderDidFetchEmailMessageAdditionalInfo(
        KREmailClientProvider *, const KREmailMessageBasePtr &message) override
    {
        toClient(
            [message](KREmailClient &client) { client.notifyDelegateDidFetchEmailMessageAdditionalInfo(message); });
    }
    void emailClientProviderWillFetchEmailMessageBody(
        KREmailClientProvider *, const KREmailMessageBasePtr &message) override
    {
        toClient([message](KREmailClient &client) { client.notifyDelegateWillFetchEmailMessageBody(message); });
    }
    void emailClientProviderFetchingEmailMessageBody(
        KREmailClientProvider *, const KREmailMessageBasePtr &message, double progress, qint64 size) override
    {
        toClient([message, progress, size](KREmailClient &client) {
            client.notifyDelegateFetchingEmailMessageBody(message, progress, size);
        });
    }
    void emailClientProviderDidFetchEmailMessageBody(
        KREmailClientProvider *, const KREmailMessageBasePtr &message) override
    {
        toClient([message](KREmailClient &client) { client.notifyDelegateDidFetchEmailMessageBody(message); });
    }
    void emailClientProviderWillFetchEmailMessage(KREmailClientProvider *, const KREmailMessageBasePtr &message,
        const KREmailMessageBodyPartBasePtr &part) override
    {
        toClient([message, part](KREmailClient &client) { client.notifyDelegateWillFetchEmailMessage(message, part); });
    }
    void emailClientProviderFetchingEmailMessage(KREmailClientProvider *, const KREmailMessageBasePtr &message,
        const KREmailMessageBodyPartBasePtr &part, double progress) override
    {
        toClient([message, part, progress](
                     KREmailClient &client) { client.notifyDelegateFetchingEmailMessage(message, part, progress); });
    }
    void emailClientProviderDidFetchEmailMessage(KREmailClientProvider *, const KREmailMessageBasePtr &message,
        const KREmailMessageBodyPartBasePtr &part) override
    {
        toClient([message, part](KREmailClient &client) { client.notifyDelegateDidFetchEmailMessage(message, part); });
    }
    void emailClientProviderDidFailWithError(KREmailClientProvider *, const KRErrorPtr &error) override
    {
        // Named after the operation that failed; whatever waited behind it is dropped.
        if (const KREmailClientOperationPtr current = queue->currentOperation(); current && error)
            EmailClientError::setEmailClientOperationName(*error, current->name());
        // Only waiting work is dropped here, on the worker's side; the client empties the queue
        // once more when the report reaches it.
        queue->removeAllOperations();
        toClient([error](KREmailClient &client) { client.notifyDelegateDidFailWithError(error); });
    }
    // Unlike a failure, an interruption leaves the queue alone. Interrupting one operation by its
    // ID therefore lets those behind it go on, while abort() and a reset empty the queue
    // themselves.
    void emailClientProviderDidInterruptWithError(KREmailClientProvider *, const KRErrorPtr &error) override
    {
        toClient([error](KREmailClient &client) { client.notifyDelegateDidInterruptWithError(error); });
    }

    // Set right after creation; wake() needs it to hand out weak references, and with it unset the
    // posted closure would do nothing.
    std::weak_ptr<KREmailClientWorker> self;
    // Shared with the queue, which is made from it; its calls are performed on the worker's
    // thread.
    KREmailClientProviderPtr provider;
    std::shared_ptr<KREmailClientOperationQueue> queue;
    // Does two jobs: it carries reports to the client, and its validity tells the worker's loop
    // whether to go on.
    std::shared_ptr<ClientProxy> clientProxy;
    std::shared_ptr<InterruptProxy> interruptProxy;
    // Touched on the worker thread only.
    bool operationRunning = false;
    // Guards the run loop pointer, which the worker's thread sets and clears and other threads
    // read in wake().
    std::mutex loopMutex;
    // Null before the thread has started turning its loop and again once it has finished.
    platform::RunLoop *runLoop = nullptr;
};

namespace {

// Called by Qt as the application object is destroyed. It asks all workers to end and then waits,
// so a worker that cannot be interrupted delays the exit by at most 10 s.
void endEmailWorkerThreads()
{
    auto &threads = emailWorkerThreads();
    QList<std::shared_ptr<KREmailClientWorker>> workers;
    {
        std::lock_guard lock(threads.mutex);
        // Set under the same lock that guards the list: a worker missed by the loop below, because
        // it was added later, reads the flag when it starts and ends without performing anything.
        threads.shuttingDown = true;
        for (const auto &weak : std::as_const(threads.running)) {
            if (auto worker = weak.lock())
                workers.append(std::move(worker));
        }
    }
    // An operation under way is interrupted; an idle worker ends its slice at once.
    for (const auto &worker : std::as_const(workers)) {
        // Called with the mutex released, since each worker needs that mutex to read the flag and
        // to take itself out of the map.
        worker->interruptProxy->call(&KREmailClientProvider::interrupt);
        worker->wake();
    }
    // The references are dropped before the wait. Otherwise this list could hold the last one, and
    // the worker with its engine would be destroyed here instead of on its own thread.
    workers.clear();
    std::unique_lock lock(threads.mutex);
    // The condition is tested before sleeping too, so there is no wait if every worker ended in
    // the meantime.
    threads.ended.wait_for(lock, std::chrono::seconds(10), [&threads] { return threads.running.isEmpty(); });
}

} // namespace

KREmailClientPtr KREmailClient::create(const KREmailAccountPtr &account)
{
    if (!account)
        return nullptr;
    return std::make_shared<KREmailClient>(account);
}

// Keeps a copy of the account, so later changes to the caller's object have no effect. No engine
// or thread is made yet; the first request does that.
KREmailClient::KREmailClient(const KREmailAccountPtr &account)
    : m_persistentEmailAccount(account ? account->copy() : nullptr)
    , m_timerContext(std::make_unique<QObject>())
{
    // An empty account stands in for a missing one, so the rest of the class can use the pointer
    // without a null test.
    if (!m_persistentEmailAccount)
        m_persistentEmailAccount = std::make_shared<KREmailAccountBase>();
    if (MPBackgroundTaskManager *manager = MPBackgroundTaskManager::sharedManager())
        manager->addBackgroundTask(this);
}

KREmailClient::~KREmailClient()
{
    if (MPBackgroundTaskManager *manager = MPBackgroundTaskManager::sharedManager())
        manager->removeBackgroundTask(this);
    // Without notifying: delegates must not be called with a client that is being destroyed.
    resetEmailClientProvider(false);
}

// Returns a copy, so changing it has no effect on the client until it is passed to
// setEmailAccount().
KREmailAccountBasePtr KREmailClient::emailAccount() const
{
    return m_persistentEmailAccount->copy();
}

// Takes over new settings. Only a change of the connection settings costs the engine and the known
// mailboxes; other changes keep both and are passed on to the running engine.
void KREmailClient::setEmailAccount(const KREmailAccountPtr &account)
{
    if (!m_valid || !account || account.get() == m_persistentEmailAccount.get())
        return;
    const KREmailAccountBasePtr copied = account->copy();
    if (!copied)
        return;
    if (!m_persistentEmailAccount->isEqualToEmailAccountConnectionSettings(*copied)) {
        // Stays set until an operation succeeds with the new settings; failures and interruptions
        // do not clear it.
        m_verificationRequired = true;
        m_emailBoxes.clear();
        abort();
        disconnect();
        resetEmailClientProvider();
    }
    m_persistentEmailAccount = copied;
    // There is no worker after the reset above, and the next request then makes an engine from the
    // new account. This branch serves a worker that was kept.
    if (m_worker) {
        // The engine gets a copy of its own because it uses the account on the worker's thread
        // while the client keeps reading and changing this one.
        const KREmailAccountBasePtr forEngine = m_persistentEmailAccount->copy();
        queueWithoutID([forEngine](MPInvocationGrabber<KREmailClientProvider> &grabber) {
            grabber.grab(&KREmailClientProvider::setEmailAccount, forEngine);
        });
    }
    m_delegatesHolder.makeDelegatesPerform(&KREmailClientDelegate::emailClientDidUpdateEmailAccount, this);
}

QString KREmailClient::verifyAccount()
{
    return scheduleRequest(
        KREmailClientOperation::VerifyAccountName, 0, [](MPInvocationGrabber<KREmailClientProvider> &grabber) {
            grabber.grab(&KREmailClientProvider::verifyAccount);
        });
}

QString KREmailClient::fetchEmailBoxes()
{
    // An empty ID here means that nothing was queued because the mailboxes are already known. An
    // invalid client passes both tests on purpose of the validity check, so that scheduleRequest()
    // can report the refusal.
    if (m_valid && !m_emailBoxes.isEmpty())
        return {};
    // Several screens ask for the mailboxes as an account opens: one listing answers them all.
    if (m_valid && m_worker) {
        for (const KREmailClientOperationPtr &operation : m_worker->queue->operations())
            if (operation->name() == KREmailClientOperation::FetchEmailBoxesName)
                return {};
    }
    return scheduleRequest(
        KREmailClientOperation::FetchEmailBoxesName, 0, [](MPInvocationGrabber<KREmailClientProvider> &grabber) {
            grabber.grab(&KREmailClientProvider::fetchEmailBoxes);
        });
}

QString KREmailClient::fetchNumberOfMessagesInEmailBox(const KREmailBoxBasePtr &box)
{
    return scheduleRequest(KREmailClientOperation::FetchNumberOfMessagesName, 0,
        [box](MPInvocationGrabber<KREmailClientProvider> &grabber) {
            grabber.grab(&KREmailClientProvider::fetchNumberOfMessagesInEmailBox, box);
        });
}

QString KREmailClient::fetchMessagesFromRange(const KREmailMessagesRange &range, const KREmailBoxBasePtr &box)
{
    return scheduleRequest(KREmailClientOperation::FetchMessagesFromRangeName, 0,
        [range, box](MPInvocationGrabber<KREmailClientProvider> &grabber) {
            grabber.grab(&KREmailClientProvider::fetchMessagesFromRange, range, box);
        });
}

QString KREmailClient::searchForMessagesWithCriteria(
    quint32 criteria, const QString &text, const KREmailBoxBasePtr &box)
{
    return scheduleRequest(KREmailClientOperation::SearchForMessagesName, 0,
        [criteria, text, box](MPInvocationGrabber<KREmailClientProvider> &grabber) {
            grabber.grab(&KREmailClientProvider::searchForMessagesWithCriteria, criteria, text, box);
        });
}

QString KREmailClient::fetchEmailMessageBody(const KREmailMessageBasePtr &message)
{
    return scheduleRequest(KREmailClientOperation::FetchEmailMessageBodyName, 0,
        [message](MPInvocationGrabber<KREmailClientProvider> &grabber) {
            grabber.grab(&KREmailClientProvider::fetchEmailMessageBody, message);
        });
}

QString KREmailClient::fetchEmailMessageAdditionalInfo(const KREmailMessageBasePtr &message)
{
    // Information already fetched is not asked for again: the empty ID is then no failure, and no
    // delegate is called.
    if (m_valid && message && message->didFetchAdditionalInfo())
        return {};
    // The one request here with a priority of -1; the others are queued with 0.
    return scheduleRequest(KREmailClientOperation::FetchEmailMessageAdditionalInfoName, -1,
        [message](MPInvocationGrabber<KREmailClientProvider> &grabber) {
            grabber.grab(&KREmailClientProvider::fetchEmailMessageAdditionalInfo, message);
        });
}

QString KREmailClient::fetchEmailMessage(
    const KREmailMessageBasePtr &message, const KREmailMessageBodyPartBasePtr &part)
{
    return scheduleRequest(KREmailClientOperation::FetchEmailMessageBodyPartName, 0,
        [message, part](MPInvocationGrabber<KREmailClientProvider> &grabber) {
            grabber.grab(&KREmailClientProvider::fetchEmailMessage, message, part);
        });
}

// Has no ID to follow or abort it by, and gives up silently if the client is invalid or no engine
// can be made, where the fetching requests would report a failure.
void KREmailClient::markEmailMessageAsSeen(const KREmailMessageBasePtr &message)
{
    if (!m_valid || !setupEmailClientProvider())
        return;
    queueWithoutID([message](MPInvocationGrabber<KREmailClientProvider> &grabber) {
        grabber.grab(&KREmailClientProvider::markEmailMessageAsSeen, message);
    });
}

void KREmailClient::disconnect()
{
    // Does not make a worker: without one there is no connection to close.
    if (!m_valid || !m_worker)
        return;
    queueWithoutID(
        [](MPInvocationGrabber<KREmailClientProvider> &grabber) { grabber.grab(&KREmailClientProvider::disconnect); });
}

void KREmailClient::abort()
{
    if (!m_worker)
        return;
    // The queue is emptied first: an interrupt that ends the running call at once must not let
    // the worker take the next pending one before it is removed.
    const bool running = m_worker->queue->currentOperation() != nullptr;
    m_worker->queue->removeAllOperations();
    if (running)
        sendInterrupt();
}

// A waiting operation is simply taken out of the queue. The current one is already being performed
// by the worker, so it can only be interrupted. An unknown ID does nothing while another operation
// runs, so a stale ID cannot stop somebody else's work.
void KREmailClient::abortOperationWithID(const QString &ID)
{
    if (!m_worker)
        return;
    const KREmailClientOperationPtr operation = m_worker->queue->operationWithID(ID);
    const KREmailClientOperationPtr current = m_worker->queue->currentOperation();
    if (operation && operation != current)
        m_worker->queue->removeOperation(operation);
    else if (operation || !current)
        sendInterrupt();
}

bool KREmailClient::containsOperationWithID(const QString &ID) const
{
    // The empty ID is ruled out because refused or needless requests return it; a caller that
    // stored one gets false.
    return m_worker && !ID.isEmpty() && m_worker->queue->operationWithID(ID) != nullptr;
}

QString KREmailClient::currentOperationID() const
{
    if (!m_worker)
        return {};
    const KREmailClientOperationPtr current = m_worker->queue->currentOperation();
    return current ? current->ID() : QString();
}

// Ends the client's use for good and does nothing the second time. Delegates are told last, when
// the client already counts as invalid, so a request made from that callback is refused.
void KREmailClient::invalidate()
{
    if (!m_valid)
        return;
    resetEmailClientProvider();
    m_valid = false;
    m_delegatesHolder.makeDelegatesPerform(&KREmailClientDelegate::emailClientDidBecomeInvalid, this);
}

// Sums the known counts and keeps "unknown" apart from zero. Counts of 3, NotFound and 4 give 7; a
// single count of 0 gives 0; if all are NotFound, or there are no mailboxes, the result is empty.
std::optional<quint64> KREmailClient::numberOfMessages() const
{
    std::optional<quint64> total;
    for (const KREmailBoxBasePtr &top : m_emailBoxes) {
        for (const KREmailBoxPtr &box : top->successors()) {
            const quint64 count = box->numberOfMessages();
            if (count == KREmailBox::NotFound)
                continue;
            // The first known count turns the empty total into a number, which later ones add to.
            total = total.value_or(0) + count;
        }
    }
    return total;
}

// Stops all work as the application leaves the foreground. A busy client reports an interruption
// with the background error, an idle one with operations still waiting reports it with a null
// error, and an idle one with nothing waiting reports nothing.
void KREmailClient::backgroundTaskDidEnterBackground()
{
    if (!m_worker)
        return;
    KRErrorPtr report;
    bool shouldReport = false;
    if (m_idle && !m_worker->queue->pendingOperations().isEmpty()) {
        shouldReport = true;
    } else if (!m_idle) {
        shouldReport = true;
        report = KRError::errorWithDomain(
            EmailClientError::EmailClientErrorDomain, EmailClientError::InterruptedByBackgroundError);
    }
    if (shouldReport) {
        // Deferred to the run loop, so delegates hear of it after the lines below have emptied the
        // queue and sent the interrupt, not in the middle of that.
        platform::Scheduler::current().schedule(std::chrono::milliseconds(0), m_timerContext.get(),
            [this, report] { notifyDelegateDidInterruptWithError(report); });
    }
    // Must come before disconnect(), which queues an operation of its own: emptying the queue
    // afterwards would remove it.
    m_worker->queue->removeAllOperations();
    sendInterrupt();
    disconnect();
}

// The common path of the requests that return an ID. An empty result means nothing was queued, and
// the delegates have then already been called, before this returns, so a caller cannot rely on
// having the ID first.
QString KREmailClient::scheduleRequest(const QString &name, qint64 priority, const GrabRequest &grab)
{
    if (!m_valid) {
        refuseRequest();
        return {};
    }
    if (!setupEmailClientProvider()) {
        // No engine for the account: the request fails as the engine would have failed it.
        KRErrorPtr error = EmailClientError::unknownEmailClientError();
        // Named as the worker names a failed operation, so delegates can tell which request failed
        // in both cases.
        EmailClientError::setEmailClientOperationName(*error, name);
        notifyDelegateDidFailWithError(error);
        return {};
    }
    // The grabber is shared by all requests and holds the grabbed call, so its invocation is taken
    // right away, before another request can grab.
    grab(*m_providerInvocationGrabber);
    const KREmailClientOperationPtr operation
        = scheduleInvocation(m_providerInvocationGrabber->invocation(), priority, name);
    return operation ? operation->ID() : QString();
}

KREmailClientOperationPtr KREmailClient::scheduleInvocation(
    const KREmailClientOperation::InvocationPtr &invocation, qint64 priority, const QString &name)
{
    // Null tells the caller that nothing was queued.
    if (!m_worker || !invocation)
        return nullptr;
    auto operation = std::make_shared<KREmailClientOperation>(invocation);
    operation->setPriority(priority);
    // Named before it is queued, so that even an operation that fails at once carries its name.
    operation->setName(name);
    m_worker->queue->addOperation(operation);
    return operation;
}

// For calls nobody follows up: the operation gets no name and its ID is not handed out. The
// validity of the client is not tested here, which the callers do where it matters.
void KREmailClient::queueWithoutID(const GrabRequest &grab)
{
    if (!m_worker)
        return;
    grab(*m_providerInvocationGrabber);
    scheduleInvocation(m_providerInvocationGrabber->invocation(), 0);
}

// Makes the engine, its queue, both proxies and the thread on first use, and again after a reset.
// All of it is wired up before the thread starts, because the worker reads these members without a
// lock.
bool KREmailClient::setupEmailClientProvider()
{
    if (m_worker)
        return true;
    KREmailClientProviderPtr provider
        = KREmailClientProvider::emailClientProviderWithEmailAccount(m_persistentEmailAccount->copy());
    // Nothing has been changed at this point, so a later request simply tries again.
    if (!provider)
        return false;
    auto worker = std::make_shared<KREmailClientWorker>();
    worker->self = worker;
    worker->provider = provider;
    worker->clientProxy = KREmailClientWorker::ClientProxy::create(this);
    // Reports arrive on the run loop of the thread that made this request, so that loop has to be
    // turning for delegates to hear anything.
    worker->clientProxy->scheduleInRunLoop(platform::RunLoop::current());
    provider->setDelegate(worker.get());
    worker->queue = std::make_shared<KREmailClientOperationQueue>(provider);
    worker->queue->setDelegate(worker.get());
    m_providerInvocationGrabber = std::make_shared<MPInvocationGrabber<KREmailClientProvider>>();
    worker->interruptProxy = KREmailClientWorker::InterruptProxy::create(provider.get());
    worker->interruptProxy->retainTarget();
    // Read now, while no other thread uses the engine, so the client can answer later without
    // touching it.
    m_serverSearchSupported = provider->isServerSearchSupported();
    m_worker = worker;
    static std::once_flag endRegistered;
    // Registered once per process, with the first worker, however many clients there are.
    std::call_once(endRegistered, [] { qAddPostRoutine(endEmailWorkerThreads); });
    {
        auto &threads = emailWorkerThreads();
        std::lock_guard lock(threads.mutex);
        // Entered before the thread starts. A thread that ended first would find no entry to
        // remove, and the one added afterwards would make the application's end wait its full 10
        // s.
        threads.running.insert(worker.get(), worker);
    }
    // The closure's reference keeps the worker alive for as long as its thread runs. Being
    // detached, the thread never makes the client wait for an operation to return.
    std::thread([worker] { KREmailClientWorker::run(worker); }).detach();
    return true;
}

// Lets go of the worker without waiting for it. The client can go on at once, and its next request
// makes a new engine and thread.
void KREmailClient::resetEmailClientProvider(bool notify)
{
    if (m_worker) {
        // Comes first because it both silences the old engine and tells the worker's loop to end;
        // the interrupt below would otherwise be reported to the delegates.
        m_worker->clientProxy->invalidate();
        // Emptied before the disconnect is queued, which would be removed along with the rest in
        // the other order.
        m_worker->queue->removeAllOperations();
        sendInterrupt();
        queueWithoutID([](MPInvocationGrabber<KREmailClientProvider> &grabber) {
            grabber.grab(&KREmailClientProvider::disconnect);
        });
        // Needs the worker, so it precedes the release. The release drops only the client's
        // reference, and the thread still has its own.
        m_worker->wake();
        m_worker.reset();
        m_providerInvocationGrabber.reset();
    }
    if (notify)
        setIdle(true);
    else
        m_idle = true;
}

// Only posts the interrupt. The worker serves it if an operation is running and otherwise throws
// it away, so sending one to an idle worker is harmless to later operations.
void KREmailClient::sendInterrupt()
{
    if (m_worker)
        m_worker->interruptProxy->call(&KREmailClientProvider::interrupt);
}

// A null error is how delegates recognise a request refused by an invalid client; one that failed
// for want of an engine carries an error.
void KREmailClient::refuseRequest()
{
    m_delegatesHolder.makeDelegatesPerform(&KREmailClientDelegate::emailClientDidFailWithError, this, KRErrorPtr());
    onFinishOperation(false);
}

// Calls the delegates only when the value really changes, so ending several operations in a row
// while idle stays silent here.
void KREmailClient::setIdle(bool idle)
{
    if (m_idle == idle)
        return;
    m_idle = idle;
    m_delegatesHolder.makeDelegatesPerform(&KREmailClientDelegate::emailClientIdleStateDidChange, this);
}

// Ends an operation that brought no error. Only success proves the settings and lifts the need to
// verify them; interruptions and refusals pass false.
void KREmailClient::onFinishOperation(bool succeeded)
{
    m_lastError.reset();
    if (succeeded)
        m_verificationRequired = false;
    setIdle(true);
}

void KREmailClient::onFinishOperationWithError(const KRErrorPtr &error)
{
    m_lastError = error;
    // The worker emptied the queue when the failure happened, but requests may have been added
    // before the report arrived here; they go as well. There is no worker if the engine could not
    // be made.
    if (m_worker)
        m_worker->queue->removeAllOperations();
    setIdle(true);
}

// Passes on the worker's end-of-operation signal without testing or changing the flag, so
// delegates may be called although the value is the same.
void KREmailClient::notifyDelegateIdleStateDidChange()
{
    m_delegatesHolder.makeDelegatesPerform(&KREmailClientDelegate::emailClientIdleStateDidChange, this);
}

void KREmailClient::notifyDelegateWillVerify()
{
    onStartOperation();
    m_delegatesHolder.makeDelegatesPerform(&KREmailClientDelegate::emailClientWillVerifyAccount, this);
}

void KREmailClient::notifyDelegateDidVerify(const KREmailAccountBasePtr &verifiedAccount)
{
    // Takes the verified settings into the existing account object. This happens before the
    // delegates are called, so they already read the new values.
    if (verifiedAccount)
        m_persistentEmailAccount->setupWithEmailAccount(*verifiedAccount);
    m_delegatesHolder.makeDelegatesPerform(&KREmailClientDelegate::emailClientDidVerifyAccount, this);
    onFinishOperation(true);
}

void KREmailClient::notifyDelegateWillFetchEmailBoxes()
{
    onStartOperation();
    m_delegatesHolder.makeDelegatesPerform(&KREmailClientDelegate::emailClientWillFetchEmailBoxes, this);
}

void KREmailClient::notifyDelegateDidFetchEmailBoxes(const QList<KREmailBoxBasePtr> &boxes)
{
    // Stored first, so a delegate that asks the client during the callback gets the new list. An
    // empty result leaves the client without mailboxes, and the next fetchEmailBoxes() asks again.
    m_emailBoxes = boxes;
    m_delegatesHolder.makeDelegatesPerform(&KREmailClientDelegate::emailClientDidFetchEmailBoxes, this, boxes);
    // After the delegates, so they receive the result before they hear that the client has become
    // idle. The other finishing reports keep this order.
    onFinishOperation(true);
}

void KREmailClient::notifyDelegateWillFetchNumberOfMessagesInEmailBox(const KREmailBoxBasePtr &box)
{
    onStartOperation();
    m_delegatesHolder.makeDelegatesPerform(
        &KREmailClientDelegate::emailClientWillFetchNumberOfMessagesInEmailBox, this, box);
}

void KREmailClient::notifyDelegateDidFetchNumberOfMessagesInEmailBox(const KREmailBoxBasePtr &box)
{
    m_delegatesHolder.makeDelegatesPerform(
        &KREmailClientDelegate::emailClientDidFetchNumberOfMessagesInEmailBox, this, box);
    onFinishOperation(true);
}

void KREmailClient::notifyDelegateWillFetchMessagesFromRange(
    const KREmailMessagesRange &range, const KREmailBoxBasePtr &box)
{
    onStartOperation();
    m_delegatesHolder.makeDelegatesPerform(
        &KREmailClientDelegate::emailClientWillFetchMessagesFromRange, this, range, box);
}

void KREmailClient::notifyDelegateDidFetchMessages(
    const QList<KREmailMessageBasePtr> &messages, const KREmailMessagesRange &range, const KREmailBoxBasePtr &box)
{
    // The mailbox gets the requested range, not the number of messages received: for location 20
    // and length 10 it is passed 20 and 10 even if only 7 messages came.
    if (box)
        box->setEmailMessages(messages, range.location, range.length);
    m_delegatesHolder.makeDelegatesPerform(
        &KREmailClientDelegate::emailClientDidFetchMessages, this, messages, range, box);
    onFinishOperation(true);
}

void KREmailClient::notifyDelegateWillSearchForMessages(
    quint32 criteria, const QString &text, const KREmailBoxBasePtr &box)
{
    onStartOperation();
    m_delegatesHolder.makeDelegatesPerform(
        &KREmailClientDelegate::emailClientWillSearchForMessagesWithCriteria, this, criteria, text, box);
}

void KREmailClient::notifyDelegateDidFindMessages(
    const QList<KREmailMessageBasePtr> &messages, quint32 criteria, const QString &text, const KREmailBoxBasePtr &box)
{
    // Search results are handed over without a range, as they are no stretch of the mailbox's own
    // list.
    if (box)
        box->setEmailMessages(messages);
    m_delegatesHolder.makeDelegatesPerform(
        &KREmailClientDelegate::emailClientDidFindMessages, this, messages, criteria, text, box);
    onFinishOperation(true);
}

// Neither this report nor its counterpart below starts or finishes an operation for the client, so
// fetching additional information leaves the idle flag, the last error and the need to verify as
// they are.
void KREmailClient::notifyDelegateWillFetchEmailMessageAdditionalInfo(const KREmailMessageBasePtr &message)
{
    m_delegatesHolder.makeDelegatesPerform(
        &KREmailClientDelegate::emailClientWillFetchEmailMessageAdditionalInfo, this, message);
}

void KREmailClient::notifyDelegateDidFetchEmailMessageAdditionalInfo(const KREmailMessageBasePtr &message)
{
    // This mark is what makes fetchEmailMessageAdditionalInfo() skip the message next time; it is
    // set before the delegates are called, so asking again from the callback queues nothing.
    if (message)
        message->setDidFetchAdditionalInfo(true);
    m_delegatesHolder.makeDelegatesPerform(
        &KREmailClientDelegate::emailClientDidFetchEmailMessageAdditionalInfo, this, message);
}

void KREmailClient::notifyDelegateWillFetchEmailMessageBody(const KREmailMessageBasePtr &message)
{
    onStartOperation();
    m_delegatesHolder.makeDelegatesPerform(&KREmailClientDelegate::emailClientWillFetchEmailMessageBody, this, message);
}

void KREmailClient::notifyDelegateFetchingEmailMessageBody(
    const KREmailMessageBasePtr &message, double progress, qint64 size)
{
    m_delegatesHolder.makeDelegatesPerform(
        &KREmailClientDelegate::emailClientFetchingEmailMessageBody, this, message, progress, size);
}

void KREmailClient::notifyDelegateDidFetchEmailMessageBody(const KREmailMessageBasePtr &message)
{
    m_delegatesHolder.makeDelegatesPerform(&KREmailClientDelegate::emailClientDidFetchEmailMessageBody, this, message);
    onFinishOperation(true);
}

void KREmailClient::notifyDelegateWillFetchEmailMessage(
    const KREmailMessageBasePtr &message, const KREmailMessageBodyPartBasePtr &part)
{
    onStartOperation();
    m_delegatesHolder.makeDelegatesPerform(
        &KREmailClientDelegate::emailClientWillFetchEmailMessage, this, message, part);
}

void KREmailClient::notifyDelegateFetchingEmailMessage(
    const KREmailMessageBasePtr &message, const KREmailMessageBodyPartBasePtr &part, double progress)
{
    m_delegatesHolder.makeDelegatesPerform(
        &KREmailClientDelegate::emailClientFetchingEmailMessage, this, message, part, progress);
}

void KREmailClient::notifyDelegateDidFetchEmailMessage(
    const KREmailMessageBasePtr &message, const KREmailMessageBodyPartBasePtr &part)
{
    m_delegatesHolder.makeDelegatesPerform(
        &KREmailClientDelegate::emailClientDidFetchEmailMessage, this, message, part);
    onFinishOperation(true);
}

void KREmailClient::notifyDelegateDidFailWithError(const KRErrorPtr &error)
{
    // The error gets a copy of the account, so what it says about the failed settings does not
    // change when the client's account does. A null error is passed on as it is.
    if (error)
        EmailClientError::setEmailAccount(*error, m_persistentEmailAccount->copy());
    m_delegatesHolder.makeDelegatesPerform(&KREmailClientDelegate::emailClientDidFailWithError, this, error);
    onFinishOperationWithError(error);
}

// The error is null when only waiting operations were dropped on entering the background.
void KREmailClient::notifyDelegateDidInterruptWithError(const KRErrorPtr &error)
{
    m_delegatesHolder.makeDelegatesPerform(&KREmailClientDelegate::emailClientDidInterruptWithError, this, error);
    // An interruption is no proof that the account works.
    onFinishOperation(false);
}
