#pragma once

#include "KREmailClient.h"
#include "KRErrorEmailClientError.h"

#include <QtCore/QStringList>

// Writes down what an e-mail client tells, one short line per call.
class EmailClientRecorder : public KREmailClientDelegate
{
public:
    QStringList events;
    QList<KRErrorPtr> failures;
    bool failed = false;

    // The events without idle-state changes.
    QStringList results() const
    {
        QStringList out;
        for (const QString &event : events) {
            if (event != QLatin1String("idle"))
                out << event;
        }
        return out;
    }

    void emailClientDidUpdateEmailAccount(KREmailClient *) override { events << QStringLiteral("updateAccount"); }
    void emailClientIdleStateDidChange(KREmailClient *) override { events << QStringLiteral("idle"); }
    void emailClientWillVerifyAccount(KREmailClient *) override { events << QStringLiteral("willVerify"); }
    void emailClientDidVerifyAccount(KREmailClient *) override { events << QStringLiteral("didVerify"); }
    void emailClientWillFetchEmailBoxes(KREmailClient *) override { events << QStringLiteral("willFetchBoxes"); }
    void emailClientDidFetchEmailBoxes(KREmailClient *, const QList<KREmailBoxBasePtr> &) override
    {
        events << QStringLiteral("didFetchBoxes");
    }
    void emailClientDidFetchNumberOfMessagesInEmailBox(KREmailClient *, const KREmailBoxBasePtr &) override
    {
        events << QStringLiteral("didFetchNumber");
    }
    void emailClientDidFetchEmailMessageAdditionalInfo(KREmailClient *, const KREmailMessageBasePtr &) override
    {
        events << QStringLiteral("didFetchAdditionalInfo");
    }
    void emailClientDidFetchEmailMessageBody(KREmailClient *, const KREmailMessageBasePtr &) override
    {
        events << QStringLiteral("didFetchBody");
    }
    void emailClientFetchingEmailMessage(
        KREmailClient *, const KREmailMessageBasePtr &, const KREmailMessageBodyPartBasePtr &, double) override
    {
        events << QStringLiteral("fetchingPart");
    }
    void emailClientDidFetchEmailMessage(
        KREmailClient *, const KREmailMessageBasePtr &, const KREmailMessageBodyPartBasePtr &) override
    {
        events << QStringLiteral("didFetchPart");
    }
    void emailClientDidFailWithError(KREmailClient *, const KRErrorPtr &error) override
    {
        failed = true;
        failures << error;
        events << (error ? QStringLiteral("fail:%1").arg(error->code()) : QStringLiteral("fail:none"));
    }
    void emailClientDidInterruptWithError(KREmailClient *, const KRErrorPtr &error) override
    {
        events << (error ? QStringLiteral("interrupt:%1").arg(error->code()) : QStringLiteral("interrupt:none"));
    }
    void emailClientDidBecomeInvalid(KREmailClient *) override { events << QStringLiteral("invalid"); }
};
