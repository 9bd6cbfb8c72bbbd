#pragma once

#include "KREmailAccountBase.h"

#include <QtCore/QList>

#include <functional>

class KREmailAccountPreset;
using KREmailAccountPresetPtr = std::shared_ptr<KREmailAccountPreset>;

// One kind of account offered when the user adds an account, and the new account made from it.
class KREmailAccountPreset
{
public:
    virtual ~KREmailAccountPreset() = default;

    static KREmailAccountPresetPtr defaultEmailAccountPreset();
    static KREmailAccountPresetPtr defaultPOP3EmailAccountPreset();
    static KREmailAccountPresetPtr defaultIMAPEmailAccountPreset();
    static KREmailAccountPresetPtr yahooServerPreset();
    static KREmailAccountPresetPtr GMailServerPreset();
    static KREmailAccountPresetPtr hotmailServerPreset();
    static KREmailAccountPresetPtr MSExchangePreset();
    static KREmailAccountPresetPtr otherServerPreset();
    // Yahoo, Gmail, Hotmail, Exchange, other server.
    static QList<KREmailAccountPresetPtr> defaultEmailAccountPresets();

    // A new empty account of the preset's account class (the "emailAccount" of that class).
    virtual KREmailAccountBasePtr makeEmailAccountOfClass() const { return KREmailAccountBase::emailAccount(); }
    // A new account with the preset's server settings; address and password stay empty.
    KREmailAccountBasePtr generateEmailAccount() const;

    QString presetDescription() const { return m_presetDescription; }
    void setPresetDescription(const QString &v) { m_presetDescription = v; }
    QString hostname() const { return m_hostname; }
    void setHostname(const QString &v) { m_hostname = v; }
    QString domain() const { return m_domain; }
    void setDomain(const QString &v) { m_domain = v; }
    QString accountDescription() const { return m_accountDescription; }
    void setAccountDescription(const QString &v) { m_accountDescription = v; }
    quint32 port() const { return m_port; }
    void setPort(quint32 v) { m_port = v; }
    bool isUsingSSL() const { return m_usingSSL; }
    void setUsingSSL(bool v) { m_usingSSL = v; }
    QString protocol() const { return m_protocol; }
    void setProtocol(const QString &v) { m_protocol = v; }
    bool supportsProtocolChange() const { return m_supportsProtocolChange; }
    void setSupportsProtocolChange(bool v) { m_supportsProtocolChange = v; }
    qint32 useDomain() const { return m_useDomain; }
    void setUseDomain(qint32 v) { m_useDomain = v; }

private:
    QString m_presetDescription;
    QString m_hostname;
    QString m_domain;
    QString m_accountDescription;
    quint32 m_port = 0;
    bool m_usingSSL = false;
    QString m_protocol;
    bool m_supportsProtocolChange = false;
    qint32 m_useDomain = 0;
};

// The Exchange preset. Its accounts are Exchange accounts once that account class has installed
// its maker; until then they are plain accounts.
class KRMSExchangeEmailAccountPreset : public KREmailAccountPreset
{
public:
    using AccountMaker = std::function<KREmailAccountBasePtr()>;
    static void setEmailAccountMaker(AccountMaker maker);

    KREmailAccountBasePtr makeEmailAccountOfClass() const override;
};
