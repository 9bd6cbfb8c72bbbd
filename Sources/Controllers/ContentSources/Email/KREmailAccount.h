#pragma once

#include "platform/KeyedArchiver.h"

#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

class KREmailAccount;
class KREmailAccountBase;
using KREmailAccountPtr = std::shared_ptr<KREmailAccount>;
using KREmailAccountBasePtr = std::shared_ptr<KREmailAccountBase>;

// How to reach one mailbox server and log in. Every interface of the e-mail source takes this
// type; KREmailAccountBase is the one concrete account.
class KREmailAccount : public platform::Coding
{
public:
    ~KREmailAccount() override = default;

    virtual QString accountDescription() const = 0;
    virtual void setAccountDescription(const QString &description) = 0;
    virtual QString address() const = 0;
    virtual void setAddress(const QString &address) = 0;
    virtual QString password() const = 0;
    virtual void setPassword(const QString &password) = 0;
    virtual QString hostname() const = 0;
    virtual void setHostname(const QString &hostname) = 0;
    virtual bool isUsingSSL() const = 0;
    virtual void setUsingSSL(bool usingSSL) = 0;
    virtual quint32 port() const = 0;
    virtual void setPort(quint32 port) = 0;
    virtual QString protocol() const = 0;
    virtual void setProtocol(const QString &protocol) = 0;

    virtual QString emailName() const = 0;
    virtual QString domain() const = 0;
    virtual QString account() const = 0;
    virtual QString defaultDomain() const = 0;
    virtual bool supportsProtocolChange() const = 0;

    // Nothing is equal here; the concrete account compares its settings.
    virtual bool isEqualToEmailAccountConnectionSettings(const KREmailAccount &) const { return false; }
    virtual bool isEqualToEmailAccountSettings(const KREmailAccount &) const { return false; }
    virtual void setupWithEmailAccount(const KREmailAccount &) { }
    // A copy of the same class with the same identity; null here.
    virtual KREmailAccountBasePtr copy() const { return nullptr; }
};

Q_DECLARE_METATYPE(KREmailAccountPtr)
