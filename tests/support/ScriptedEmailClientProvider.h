/*
 * The test and its engines share one EmailProviderScript: the test sets outcomes and results in
 * it, the engines log their calls there. install() registers a factory that gives each new client
 * an engine tied to the script. Most engine operations go through run(), which logs the call,
 * sends the "will" notification, looks up the scripted outcome and then reports success, failure
 * or interruption, or throws. The script is used from the test's thread and the workers, so its
 * state is either atomic or guarded by its mutex.
 */
#pragma once

// A scripted engine for e-mail client tests: each operation succeeds, fails with a code, or
// blocks (turning the worker's run loop, as a real engine does while it waits on its socket)
// until the test releases it or the client interrupts it. Header only: the test support library
// does not link the e-mail library.

#include "KREmailClientProviderBase.h"
#include "KRErrorEmailClientError.h"

#include "TestSupport.h"
#include "foundation/KRAutoremovableFile.h"
#include "platform/RunLoop.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>

#include <mutex>

namespace testsupport {

// What the test tells the engines and reads back; shared by every engine made for one test.
class EmailProviderScript : public std::enable_shared_from_this<EmailProviderScript>
{
public:
    enum class Outcome { Succeed, Fail, Block, Throw };

    // The defaults matter: looking up an operation that was never scripted yields a default
    // Behaviour, which means success. The code is used only with the Fail outcome.
    struct Behaviour
    {
        Outcome outcome = Outcome::Succeed;
        qint32 code = EmailClientError::UnknownError;
    };

    // Operations are named after the engine's calls: "verifyAccount", "fetchEmailBoxes",
    // "fetchEmailMessage", ...; an operation not scripted succeeds.
    void setBehaviour(const QString &operation, Outcome outcome, qint32 code = EmailClientError::UnknownError)
    {
        std::lock_guard lock(m_mutex);
        // Replaces an earlier entry for the same operation. The entry is not used up by a call; it
        // holds for later calls until set again.
        m_behaviours.insert(operation, Behaviour { outcome, code });
    }
    Behaviour behaviour(const QString &operation) const
    {
        std::lock_guard lock(m_mutex);
        return m_behaviours.value(operation);
    }

    void setEmailBoxes(const QList<KREmailBoxBasePtr> &boxes)
    {
        std::lock_guard lock(m_mutex);
        m_boxes = boxes;
    }
    QList<KREmailBoxBasePtr> emailBoxes() const
    {
        std::lock_guard lock(m_mutex);
        return m_boxes;
    }
    void setServerSearchSupported(bool supported) { m_serverSearchSupported = supported; }
    bool serverSearchSupported() const { return m_serverSearchSupported; }
    // Where fetched parts are written.
    void setPartsFolder(const QString &folder)
    {
        std::lock_guard lock(m_mutex);
        m_partsFolder = folder;
    }
    QString partsFolder() const
    {
        std::lock_guard lock(m_mutex);
        return m_partsFolder;
    }

    // Every call the engines received, in order ("verifyAccount", "interrupt", ...).
    QStringList calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    void record(const QString &call)
    {
        std::lock_guard lock(m_mutex);
        m_calls << call;
    }
    // Operations that ran, without interrupts and disconnects.
    QStringList operations() const
    {
        QStringList ran;
        // Works on the copy that calls() returns, so the lock is not held while filtering. From
        // "verifyAccount", "interrupt", "fetchEmailBoxes" the first and last remain;
        // "setEmailAccount" and "markEmailMessageAsSeen" are kept too.
        for (const QString &call : calls()) {
            if (call != QLatin1String("interrupt") && call != QLatin1String("disconnect"))
                ran << call;
        }
        return ran;
    }

    int providersMade() const { return m_providersMade; }
    // Called by the installed factory and never counted down, unlike the pair below, which the
    // engine's constructor and destructor call.
    void countProvider() { ++m_providersMade; }
    // Engines not yet destroyed: an engine goes when its client's worker thread has ended.
    int providersAlive() const { return m_providersAlive; }
    void providerMade() { ++m_providersAlive; }
    void providerDestroyed() { --m_providersAlive; }
    KREmailAccountBasePtr lastAccount() const
    {
        std::lock_guard lock(m_mutex);
        return m_lastAccount;
    }
    void setLastAccount(const KREmailAccountBasePtr &account)
    {
        std::lock_guard lock(m_mutex);
        m_lastAccount = account;
    }

    // Blocking: whether an operation is waiting now, and its release.
    bool isBlocked() const { return m_blocked; }
    // Waiting for this before release() or an interrupt makes sure the operation has really
    // reached its blocking point.
    bool waitUntilBlocked()
    {
        return waitUntil([this] { return m_blocked.load(); });
    }
    void release()
    {
        // Set before the loop is stopped, so the loop's condition sees it on waking. With nothing
        // blocked the flag stays set and lets the next blocking operation pass straight through.
        m_released = true;
        std::lock_guard lock(m_mutex);
        // Stopped under the mutex, because block() clears the pointer under the same mutex before
        // it returns; the loop cannot be left behind halfway through this call.
        if (m_blockedLoop)
            m_blockedLoop->stop();
    }

    // On the worker: turns its loop until released or interrupted; true when interrupted.
    bool block(const std::atomic<bool> &interrupted)
    {
        {
            // Stored before m_blocked turns true, so a test that has seen isBlocked() can rely on
            // release() finding the loop.
            std::lock_guard lock(m_mutex);
            m_blockedLoop = platform::RunLoop::current();
        }
        m_blocked = true;
        platform::RunLoop::current()->runWhile([&] { return !m_released && !interrupted; }, 50);
        m_blocked = false;
        std::lock_guard lock(m_mutex);
        m_blockedLoop = nullptr;
        // Read and then reset, so that one release() serves one blocked operation.
        const bool wasReleased = m_released;
        m_released = false;
        // A release wins when both have happened: the result is then false and the operation goes
        // on to succeed.
        return !wasReleased && interrupted;
    }

private:
    mutable std::mutex m_mutex;
    QHash<QString, Behaviour> m_behaviours;
    QList<KREmailBoxBasePtr> m_boxes;
    QStringList m_calls;
    QString m_partsFolder;
    KREmailAccountBasePtr m_lastAccount;
    std::atomic<bool> m_serverSearchSupported = false;
    std::atomic<int> m_providersMade = 0;
    std::atomic<int> m_providersAlive = 0;
    std::atomic<bool> m_blocked = false;
    std::atomic<bool> m_released = false;
    // Not owned, and set only while block() runs. There is one slot and one released flag for the
    // whole script, so only one engine at a time may block.
    platform::RunLoop *m_blockedLoop = nullptr;
};

// An engine that does no network work. Most operations give run() two callbacks, one that
// announces the operation and one that reports its success, and the base class passes these
// notifications to the delegate.
class ScriptedEmailClientProvider : public KREmailClientProviderBase
{
public:
    ScriptedEmailClientProvider(const KREmailAccountBasePtr &account, std::shared_ptr<EmailProviderScript> script)
        : KREmailClientProviderBase(account)
        , m_script(std::move(script))
    {
        m_script->providerMade();
    }
    ~ScriptedEmailClientProvider() override { m_script->providerDestroyed(); }

    // Installs engines of this kind for every client made from now on; null removes them.
    static void install(const std::shared_ptr<EmailProviderScript> &script)
    {
        if (!script) {
            KREmailClientProvider::setProviderFactory({});
            return;
        }
        // The factory outlives this call, so it holds the script weakly and does not keep it alive
        // after the test. Engines hold it strongly. A client made once the script is gone gets a
        // null engine.
        std::weak_ptr<EmailProviderScript> weak = script;
        KREmailClientProvider::setProviderFactory(
            [weak](const KREmailAccountBasePtr &account) -> KREmailClientProviderPtr {
                const auto shared = weak.lock();
                if (!shared)
                    return nullptr;
                shared->countProvider();
                shared->setLastAccount(account);
                return std::make_shared<ScriptedEmailClientProvider>(account, shared);
            });
    }

    bool isServerSearchSupported() const override { return m_script->serverSearchSupported(); }

    void interrupt() override
    {
        m_script->record(QStringLiteral("interrupt"));
        // Set before the loop is stopped, so block() finds it when the loop's condition is checked
        // again.
        m_interrupted = true;
        platform::RunLoop::current()->stop();
    }
    void disconnect() override { m_script->record(QStringLiteral("disconnect")); }
    void setEmailAccount(const KREmailAccountBasePtr &account) override
    {
        m_script->record(QStringLiteral("setEmailAccount"));
        KREmailClientProviderBase::setEmailAccount(account);
    }

    void verifyAccount() override
    {
        run(
            QStringLiteral("verifyAccount"), [this] { notifyDelegateWillVerify(); },
            [this] { notifyDelegateDidVerify(); });
    }
    void fetchEmailBoxes() override
    {
        // The boxes are read when success is reported, not when the call begins, so boxes set
        // while the operation is blocked are still delivered.
        run(
            QStringLiteral("fetchEmailBoxes"), [this] { notifyDelegateWillFetchEmailBoxes(); },
            [this] { notifyDelegateDidFetchEmailBoxes(m_script->emailBoxes()); });
    }
    void fetchNumberOfMessagesInEmailBox(const KREmailBoxBasePtr &box) override
    {
        run(
            QStringLiteral("fetchNumberOfMessagesInEmailBox"),
            [this, box] { notifyDelegateWillFetchNumberOfMessagesInEmailBox(box); },
            [this, box] { notifyDelegateDidFetchNumberOfMessagesInEmailBox(box); });
    }
    void fetchMessagesFromRange(const KREmailMessagesRange &range, const KREmailBoxBasePtr &box) override
    {
        // Success always reports an empty message list, whatever the range; the search below does
        // the same for its criteria.
        run(
            QStringLiteral("fetchMessagesFromRange"),
            [this, range, box] { notifyDelegateWillFetchMessagesFromRange(range, box); },
            [this, range, box] { notifyDelegateDidFetchMessages({}, range, box); });
    }
    void searchForMessagesWithCriteria(quint32 criteria, const QString &text, const KREmailBoxBasePtr &box) override
    {
        run(
            QStringLiteral("searchForMessagesWithCriteria"),
            [this, criteria, text, box] { notifyDelegateWillSearchForMessagesWithCriteria(criteria, text, box); },
            [this, criteria, text, box] { notifyDelegateDidFindMessages({}, criteria, text, box); });
    }
    void fetchEmailMessageBody(const KREmailMessageBasePtr &message) override
    {
        run(
            QStringLiteral("fetchEmailMessageBody"),
            [this, message] { notifyDelegateWillFetchEmailMessageBody(message); },
            [this, message] { notifyDelegateDidFetchEmailMessageBody(message); });
    }
    void fetchEmailMessageAdditionalInfo(const KREmailMessageBasePtr &message) override
    {
        run(
            QStringLiteral("fetchEmailMessageAdditionalInfo"),
            [this, message] { notifyDelegateWillFetchEmailMessageAdditionalInfo(message); },
            [this, message] { notifyDelegateDidFetchEmailMessageAdditionalInfo(message); });
    }
    // A loaded part is reported at once, without progress; otherwise half-way progress, then the
    // part's content is written to a file of the parts folder.
    void fetchEmailMessage(const KREmailMessageBasePtr &message, const KREmailMessageBodyPartBasePtr &part) override
    {
        // This path does not go through run(), so a scripted failure, block or throw has no effect
        // on a loaded part.
        if (part && part->isLoaded()) {
            m_script->record(QStringLiteral("fetchEmailMessage"));
            notifyDelegateDidFetchEmailMessage(message, part);
            return;
        }
        run(
            QStringLiteral("fetchEmailMessage"),
            [this, message, part] {
                notifyDelegateWillFetchEmailMessage(message, part);
                // Sent along with the "will" notification, so the half-way progress arrives even
                // when the operation then fails, blocks or throws.
                notifyDelegateFetchingEmailMessage(message, part, 0.5);
            },
            [this, message, part] {
                // Without a part no file is written, yet completion is still reported.
                if (part) {
                    // With the folder /tmp/p and part ID 2 this is /tmp/p/part-2. The test has to
                    // set the parts folder first, since an empty one would put the file at the
                    // root.
                    const QString path = m_script->partsFolder() + QStringLiteral("/part-") + part->partID();
                    writeFile(path, QByteArrayLiteral("part content"));
                    // Attached before the final notification, so the delegate finds the file on
                    // the part it is handed.
                    part->setFile(KRAutoremovableFile::fileWithPath(path));
                }
                notifyDelegateDidFetchEmailMessage(message, part);
            });
    }
    void markEmailMessageAsSeen(const KREmailMessageBasePtr &) override
    {
        // Only logged: no scripted outcome applies and the delegate hears nothing.
        m_script->record(QStringLiteral("markEmailMessageAsSeen"));
    }

private:
    // Carries out one scripted operation and ends in exactly one of four ways: interrupted,
    // thrown, failed or succeeded. The "will" notification precedes all of them.
    void run(const QString &operation, const std::function<void()> &willNotify, const std::function<void()> &didNotify)
    {
        m_script->record(operation);
        // Forgets an interrupt left from before, which would otherwise end this operation as soon
        // as it blocks.
        m_interrupted = false;
        willNotify();
        // Looked up after the "will" notification, so a delegate may still change the outcome from
        // there.
        const EmailProviderScript::Behaviour behaviour = m_script->behaviour(operation);
        // block() is entered only for the Block outcome. If it returns true, the delegate gets an
        // interruption with a null error. If the test released it, neither check below matches
        // Block and the operation ends as a success.
        if (behaviour.outcome == EmailProviderScript::Outcome::Block && m_script->block(m_interrupted)) {
            notifyDelegateDidInterruptWithError(nullptr);
            return;
        }
        // The exception leaves run() with no closing notification, so the delegate has seen only
        // the "will" call.
        if (behaviour.outcome == EmailProviderScript::Outcome::Throw)
            throw std::bad_weak_ptr(); // what an engine met when the main thread freed what it used
        if (behaviour.outcome == EmailProviderScript::Outcome::Fail) {
            notifyDelegateDidFailWithError(EmailClientError::emailClientErrorWithCode(behaviour.code));
            return;
        }
        didNotify();
    }

    std::shared_ptr<EmailProviderScript> m_script;
    // Passed to block() by reference, so a change made while the engine waits is seen there.
    std::atomic<bool> m_interrupted = false;
};

} // namespace testsupport
