#pragma once

#include "KREmailAccount.h"

namespace platform {
class KeyedUnarchiver;
}

// An account's settings, its login-name forms, its identity and its archive.
class KREmailAccountBase : public KREmailAccount
{
public:
    static inline const QString ArchiveClassName = QStringLiteral("KREmailAccountBase");
    static inline const QString IMAPProtocol = QStringLiteral("IMAP");
    static inline const QString POP3Protocol = QStringLiteral("POP3");
    static inline const QString ShortAccountForm = QStringLiteral("short");
    static inline const QString LongAccountForm = QStringLiteral("long");

    // A new account with a new upper-case UUID as identifier and every other field empty.
    static KREmailAccountBasePtr emailAccount();
    // The service name of a host: "gmail", "yahoo" or "hotmail"; null for any other host.
    static QString emailNameFromHostName(const QString &hostname);

    KREmailAccountBase() = default;
    explicit KREmailAccountBase(const QString &identifier)
        : m_identifier(identifier)
    { }

    const QString &identifier() const { return m_identifier; }
    void setIdentifier(const QString &identifier) { m_identifier = identifier; }

    QString accountDescription() const override { return m_accountDescription; }
    void setAccountDescription(const QString &description) override { m_accountDescription = description; }
    QString address() const override { return m_address; }
    void setAddress(const QString &address) override { m_address = address; }
    QString password() const override { return m_password; }
    void setPassword(const QString &password) override { m_password = password; }
    QString hostname() const override { return m_hostname; }
    void setHostname(const QString &hostname) override { m_hostname = hostname; }
    bool isUsingSSL() const override { return m_usingSSL; }
    void setUsingSSL(bool usingSSL) override { m_usingSSL = usingSSL; }
    // The stored port, else the protocol's default one.
    quint32 port() const override;
    // Stored only when it differs from what port() answers now.
    void setPort(quint32 port) override;
    quint32 storedPort() const { return m_port; }
    quint32 defaultPort() const;
    QString protocol() const override { return m_protocol; }
    // Only "IMAP" or "POP3"; a protocol once set changes only where protocol change is supported.
    void setProtocol(const QString &protocol) override;
    bool supportsProtocolChange() const override { return m_supportsProtocolChange; }
    void setSupportsProtocolChange(bool supports) { m_supportsProtocolChange = supports; }
    QString defaultDomain() const override { return m_defaultDomain; }
    void setDefaultDomain(const QString &domain) { m_defaultDomain = domain; }
    qint32 useDomain() const { return m_useDomain; }
    void setUseDomain(qint32 useDomain) { m_useDomain = useDomain; }

    QString emailName() const override;
    QString domain() const override;
    QString account() const override;

    // The login-name forms that apply: "short" for an address without domain, then "long".
    QStringList accountForms() const;
    virtual QString accountWithForm(const QString &form) const;
    // The stored form, else the hint of useDomain; only when it is one of accountForms().
    QString defaultAccountForm() const;
    void setDefaultAccountForm(const QString &form) { m_defaultAccountForm = form; }

    bool isEqualToEmailAccountConnectionSettings(const KREmailAccount &other) const override;
    bool isEqualToEmailAccountSettings(const KREmailAccount &other) const override;
    void setupWithEmailAccount(const KREmailAccount &other) override;
    KREmailAccountBasePtr copy() const override;

    // Same identifier.
    bool isEqual(const KREmailAccount &other) const;

    // For debugging; the password is never part of it.
    QString description() const;

    QString archiveClassName() const override { return ArchiveClassName; }
    void encodeWithCoder(platform::KeyedArchiver &coder) const override;
    static std::shared_ptr<KREmailAccountBase> decode(platform::KeyedUnarchiver &coder);

protected:
    // A new empty account of the receiving class, for copies.
    virtual KREmailAccountBasePtr makeEmptyAccount() const { return std::make_shared<KREmailAccountBase>(); }
    void decodeFields(platform::KeyedUnarchiver &coder);

private:
    QString m_identifier;
    QString m_address;
    QString m_accountDescription;
    QString m_password;
    QString m_hostname;
    bool m_usingSSL = false;
    quint32 m_port = 0;
    QString m_protocol;
    bool m_supportsProtocolChange = false;
    QString m_defaultDomain;
    qint32 m_useDomain = 0;
    QString m_defaultAccountForm;
};
