/*
 * Gives tests a delegate that turns the callbacks of an e-mail client into short strings, so that
 * a whole conversation can be compared as one list. The callbacks funnel through a single method,
 * which appends the event and counts calls made off the main thread. A failure also keeps its
 * error object and raises a flag. Nothing here clears the lists or the flag, so a recorder used
 * for several steps accumulates what it hears.
 */
#pragma once

#include "KREmailClient.h"
#include "KRErrorEmailClientError.h"

#include "platform/RunLoop.h"

#include <QtCore/QStringList>

// Writes down what an e-mail client tells, one short line per call.
class EmailClientRecorder : public KREmailClientDelegate
{
public:
    QStringList events;
    // Runs parallel to the "fail:" events, in the same order; an entry is null when the client
    // failed without an error object. Interruptions are not added.
    QList<KRErrorPtr> failures;
    // Stays set after the first failure; an interruption leaves it alone.
    bool failed = false;
    // Calls that arrived on another thread than the main one, which created the clients.
    int offThreadCalls = 0;

    // The events without idle-state changes.
    QStringList results() const
    {
        QStringList out;
        for (const QString &event : events) {
            // Only the exact text is dropped: idle, willVerify, didVerify, idle becomes
            // willVerify, didVerify.
            if (event != QLatin1String("idle"))
                out << event;
        }
        return out;
    }

    void note(const QString &event)
    {
        // A call on the wrong thread is counted and still recorded, so the list stays complete and
        // a test can check the count separately.
        if (!platform::isMainThread())
            ++offThreadCalls;
        events << event;
    }

    void emailClientDidUpdateEmailAccount(KREmailClient *) override { note(QStringLiteral("updateAccount")); }
    void emailClientIdleStateDidChange(KREmailClient *) override { note(QStringLiteral("idle")); }
    void emailClientWillVerifyAccount(KREmailClient *) override { note(QStringLiteral("willVerify")); }
    void emailClientDidVerifyAccount(KREmailClient *) override { note(QStringLiteral("didVerify")); }
    void emailClientWillFetchEmailBoxes(KREmailClient *) override { note(QStringLiteral("willFetchBoxes")); }
    void emailClientDidFetchEmailBoxes(KREmailClient *, const QList<KREmailBoxBasePtr> &) override
    {
        note(QStringLiteral("didFetchBoxes"));
    }
    void emailClientDidFetchNumberOfMessagesInEmailBox(KREmailClient *, const KREmailBoxBasePtr &) override
    {
        note(QStringLiteral("didFetchNumber"));
    }
    void emailClientDidFetchMessages(KREmailClient *, const QList<KREmailMessageBasePtr> &,
        const KREmailMessagesRange &, const KREmailBoxBasePtr &) override
    {
        note(QStringLiteral("didFetchMessages"));
    }
    void emailClientDidFetchEmailMessageAdditionalInfo(KREmailClient *, const KREmailMessageBasePtr &) override
    {
        note(QStringLiteral("didFetchAdditionalInfo"));
    }
    void emailClientDidFetchEmailMessageBody(KREmailClient *, const KREmailMessageBasePtr &) override
    {
        note(QStringLiteral("didFetchBody"));
    }
    void emailClientFetchingEmailMessage(
        KREmailClient *, const KREmailMessageBasePtr &, const KREmailMessageBodyPartBasePtr &, double) override
    {
        note(QStringLiteral("fetchingPart"));
    }
    void emailClientDidFetchEmailMessage(
        KREmailClient *, const KREmailMessageBasePtr &, const KREmailMessageBodyPartBasePtr &) override
    {
        note(QStringLiteral("didFetchPart"));
    }
    void emailClientDidFailWithError(KREmailClient *, const KRErrorPtr &error) override
    {
        failed = true;
        failures << error;
        // The code becomes part of the text, so code 5 reads "fail:5"; a null error is not
        // dereferenced and reads "fail:none".
        note((error ? QStringLiteral("fail:%1").arg(error->code()) : QStringLiteral("fail:none")));
    }
    void emailClientDidInterruptWithError(KREmailClient *, const KRErrorPtr &error) override
    {
        note((error ? QStringLiteral("interrupt:%1").arg(error->code()) : QStringLiteral("interrupt:none")));
    }
    void emailClientDidBecomeInvalid(KREmailClient *) override { note(QStringLiteral("invalid")); }
};
