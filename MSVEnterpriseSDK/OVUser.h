#pragma once

#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

#include <QtCore/QDebug>
#include <QtCore/QMutex>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <memory>
#include <type_traits>

// The account on whose behalf the SDK talks to the print-locations service: a public user known
// by an e-mail address, or an enterprise user known by an e-mail address and its service's host.
class OVUser : public platform::Coding
{
public:
    enum AccountType : qint32 {
        PublicAccount = 0,
        EnterpriseAccount = 1,
    };

    static inline const QString ArchiveClassName = QStringLiteral("OVUser");
    static inline const QString EmailArchiveKey = QStringLiteral("OV_EMAIL_ARCHIVEKEY");
    static inline const QString ActiveArchiveKey = QStringLiteral("OV_ACTIVE_ARCHIVEKEY");
    static inline const QString AccountTypeArchiveKey = QStringLiteral("OV_ACCOUNT_TYPE_ARCHIVEKEY");
    static inline const QString HostnameArchiveKey = QStringLiteral("OV_USER_HOSTNAME");

    OVUser() = default;
    OVUser(const OVUser &other);
    OVUser &operator=(const OVUser &other);

    // One user object is shared by the tasks of a print, which check it against the store on their
    // own threads at once: every field is read and written under the user's lock, and read as a copy.
    QString emailAddress() const { return field(&Fields::emailAddress); }
    void setEmailAddress(const QString &address) { setField(&Fields::emailAddress, address); }
    qint32 accountType() const { return field(&Fields::accountType); }
    void setAccountType(qint32 type) { setField(&Fields::accountType, type); }
    QUrl hostname() const { return field(&Fields::hostname); }
    void setHostname(const QUrl &hostname) { setField(&Fields::hostname, hostname); }
    QString authenticationHeader() const { return field(&Fields::authenticationHeader); }
    void setAuthenticationHeader(const QString &header) { setField(&Fields::authenticationHeader, header); }
    QString userTag() const { return field(&Fields::userTag); }
    void setUserTag(const QString &tag) { setField(&Fields::userTag, tag); }
    bool isActivated() const { return field(&Fields::isActivated); }
    void setIsActivated(bool activated) { setField(&Fields::isActivated, activated); }

    // Public users are told apart by address alone, enterprise users by address and host
    // (both ignoring case); users of different account types never match.
    bool isEqual(const OVUser *other) const;
    bool isEqual(const std::shared_ptr<const OVUser> &other) const { return isEqual(other.get()); }
    std::shared_ptr<OVUser> copy() const { return std::make_shared<OVUser>(*this); }

    bool isAuthenticationHeaderSet() const { return !authenticationHeader().isEmpty(); }
    // A public user forgets the service address the SDK chose for it; an enterprise user keeps
    // its own.
    void clearSDKOnlyInformation();

    // The record the user store keeps: six "|"-separated, percent-encoded fields, secrets
    // included. Only the store uses it; logs get debugDescription().
    QString serializedDescription() const;
    void populateUserWithSerializedString(const QString &serialized);
    // The user's fields with its user tag and authentication header masked.
    QString debugDescription() const;
    QString compositeIdentifier() const;

    QString archiveClassName() const override { return ArchiveClassName; }
    // Only the address, activation, account type and host: the secrets stay in the keychain.
    void encodeWithCoder(platform::KeyedArchiver &coder) const override;
    static std::shared_ptr<platform::Coding> decode(platform::KeyedUnarchiver &coder);

private:
    struct Fields
    {
        QString emailAddress;
        qint32 accountType = PublicAccount;
        QUrl hostname;
        QString authenticationHeader;
        QString userTag;
        bool isActivated = false;
    };
    Fields fields() const;
    template <typename T> T field(T Fields::*member) const
    {
        QMutexLocker lock(&m_mutex);
        return m_fields.*member;
    }
    template <typename T> void setField(T Fields::*member, const std::type_identity_t<T> &value)
    {
        QMutexLocker lock(&m_mutex);
        m_fields.*member = value;
    }

    mutable QMutex m_mutex;
    Fields m_fields;
};

using OVUserPtr = std::shared_ptr<OVUser>;

QDebug operator<<(QDebug debug, const OVUser &user);
