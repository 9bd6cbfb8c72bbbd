#pragma once

#include "KREmailAccountBase.h"

class KRMSExchangeEmailAccount;
using KRMSExchangeEmailAccountPtr = std::shared_ptr<KRMSExchangeEmailAccount>;

// An account of a server that qualifies its user names with a Windows domain: the long login
// name is "domain/name".
class KRMSExchangeEmailAccount : public KREmailAccountBase
{
public:
    static inline const QString ArchiveClassName = QStringLiteral("KRMSExchangeEmailAccount");
    static inline const QString ExchangeName = QStringLiteral("exchange");

    // A new account with a new upper-case UUID as identifier.
    static KRMSExchangeEmailAccountPtr emailAccount();

    using KREmailAccountBase::KREmailAccountBase;

    // May be null or empty.
    QString exchangeDomain() const { return m_exchangeDomain; }
    void setExchangeDomain(const QString &domain) { m_exchangeDomain = domain; }

    QString emailName() const override { return ExchangeName; }
    QString accountWithForm(const QString &form) const override;
    bool isEqualToEmailAccountConnectionSettings(const KREmailAccount &other) const override;
    void setupWithEmailAccount(const KREmailAccount &other) override;

    QString archiveClassName() const override { return ArchiveClassName; }
    void encodeWithCoder(platform::KeyedArchiver &coder) const override;
    static std::shared_ptr<KRMSExchangeEmailAccount> decode(platform::KeyedUnarchiver &coder);

protected:
    KREmailAccountBasePtr makeEmptyAccount() const override { return std::make_shared<KRMSExchangeEmailAccount>(); }

private:
    QString m_exchangeDomain;
};
