#pragma once

// Header-only: the SDK interface belongs to the cloud print library, which only the test programs
// that use this fake link.
#include "KRPrintLocationsSDK.h"

#include <QtCore/QMutex>
#include <QtCore/QStringList>

namespace testsupport {

// A user of the fake SDK's store, compared by the SDK's rule.
class FakeSDKUser : public KRPrintLocationsSDKUser
{
public:
    FakeSDKUser(QString email, qint32 type, bool activated, QString host = {})
        : m_email(std::move(email))
        , m_type(type)
        , m_activated(activated)
        , m_host(std::move(host))
    { }
    QString emailAddress() const override { return m_email; }
    qint32 accountType() const override { return m_type; }
    bool isActivated() const override { return m_activated; }
    bool isEqual(const KRPrintLocationsSDKUser *other) const override
    {
        const auto *fake = dynamic_cast<const FakeSDKUser *>(other);
        if (!fake || fake->m_type != m_type || fake->m_email.compare(m_email, Qt::CaseInsensitive) != 0)
            return false;
        return m_type == CloudAccount || fake->m_host.compare(m_host, Qt::CaseInsensitive) == 0;
    }

private:
    QString m_email;
    qint32 m_type;
    bool m_activated;
    QString m_host;
};

// The enterprise print SDK's user store and configuration, recorded: one line a call ("app key
// K", "app version V", "remove E", "add E LINK"; the header of each add request is kept apart).
// Add requests wait until the test confirms or fails them. Installed for its lifetime.
class FakePrintLocationsSDK
{
public:
    struct PendingAdd
    {
        QString email;
        KRPrintLocationsSDKDelegate *delegate = nullptr;
    };

    FakePrintLocationsSDK()
    {
        auto &ops = KRPrintLocationsSDK::operations();
        ops.listUsers = [this] {
            QMutexLocker lock(&mutex);
            return users;
        };
        ops.removeUser = [this](const KRPrintLocationsSDKUserPtr &user) {
            QMutexLocker lock(&mutex);
            calls << QStringLiteral("remove ") + user->emailAddress();
            for (qsizetype i = 0; i < users.size(); ++i) {
                if (users.at(i)->isEqual(user.get())) {
                    users.removeAt(i);
                    return true;
                }
            }
            return false;
        };
        ops.addUser = [this](const QString &email, const QUrl &link, const QString &header,
                          KRPrintLocationsSDKDelegate *delegate) {
            QMutexLocker lock(&mutex);
            calls << QStringLiteral("add %1 %2").arg(email, link.toString());
            headers << header;
            pending.append({ email, delegate });
        };
        ops.setAppKey = [this](const QString &key) { record(QStringLiteral("app key ") + key); };
        ops.setAppVersion = [this](const QString &version) { record(QStringLiteral("app version ") + version); };
    }
    ~FakePrintLocationsSDK() { KRPrintLocationsSDK::operations() = {}; }
    FakePrintLocationsSDK(const FakePrintLocationsSDK &) = delete;
    FakePrintLocationsSDK &operator=(const FakePrintLocationsSDK &) = delete;

    void record(const QString &line)
    {
        QMutexLocker lock(&mutex);
        calls << line;
    }
    QStringList takeCalls()
    {
        QMutexLocker lock(&mutex);
        return std::exchange(calls, {});
    }
    void store(const KRPrintLocationsSDKUserPtr &user)
    {
        QMutexLocker lock(&mutex);
        users.append(user);
    }
    QList<KRPrintLocationsSDKUserPtr> storedUsers()
    {
        QMutexLocker lock(&mutex);
        return users;
    }
    // The service confirms the oldest request: the activated user is stored and reported.
    KRPrintLocationsSDKUserPtr confirmNext()
    {
        PendingAdd request;
        KRPrintLocationsSDKUserPtr user;
        {
            QMutexLocker lock(&mutex);
            if (pending.isEmpty())
                return nullptr;
            request = pending.takeFirst();
            user = std::make_shared<FakeSDKUser>(request.email, KRPrintLocationsSDKUser::CloudAccount, true);
            users.append(user);
        }
        if (request.delegate)
            request.delegate->addUserComplete(user);
        return user;
    }
    bool failNext(qint64 code = 7)
    {
        PendingAdd request;
        {
            QMutexLocker lock(&mutex);
            if (pending.isEmpty())
                return false;
            request = pending.takeFirst();
        }
        if (request.delegate)
            request.delegate->authenticationDidFail(
                std::make_shared<FakeSDKUser>(request.email, KRPrintLocationsSDKUser::CloudAccount, false), code,
                QStringLiteral("refused"));
        return true;
    }

    QMutex mutex;
    QStringList calls;
    QStringList headers;
    QList<KRPrintLocationsSDKUserPtr> users;
    QList<PendingAdd> pending;
};

} // namespace testsupport
