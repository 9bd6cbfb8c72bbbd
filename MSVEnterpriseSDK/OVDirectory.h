#pragma once

#include "OVCapability.h"
#include "OVDirectoryAccount.h"
#include "OVDisclaimer.h"
#include "OVModelProperty.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

// A group of services run by one operator.
class OVDirectory
{
public:
    enum DirectoryType : qint32 {
        Enterprise = 0,
        MSV = 1,
        Partner = 2,
        Orvio = 3,
        UnknownType = 4,
    };

    // Bits of the premium set.
    enum PremiumFlag : qint32 {
        AcceleratorFlag = 2,
        FirstInSearchFlag = 4,
        SecondInSearchFlag = 8,
        ThirdInSearchFlag = 16,
        UseOnSearchFilterFlag = 32,
        DisplayIconFlag = 64,
        DisplayBrandFlag = 128,
    };

    // Filled-in objects for tests and demonstrations.
    static std::shared_ptr<OVDirectory> testDirectory();
    // Five directories, one of each type and one more enterprise directory.
    static QList<std::shared_ptr<OVDirectory>> testDirectories();

    qint32 premium() const { return m_premium; }
    // Stores the bit set and sets each flag to whether its bit is there.
    void setPremium(qint32 premium);

    // The type compared ignoring case; a directory without a type counts as Enterprise.
    DirectoryType directoryType() const;

    void addAccount(std::shared_ptr<OVDirectoryAccount> account) { m_accounts.append(std::move(account)); }
    void addDisclaimer(std::shared_ptr<OVDisclaimer> disclaimer) { m_disclaimers.append(std::move(disclaimer)); }
    void addMessage(const QString &message) { m_messages.append(message); }

    OV_PROPERTY(QString, directoryId, setDirectoryId)
    OV_PROPERTY(QString, version, setVersion)
    // "ENTERPRISE", "MSV", "PARTNER" or "ORVIO".
    OV_PROPERTY(QString, type, setType)
    OV_PROPERTY(bool, accelerator, setAccelerator)
    OV_PROPERTY(bool, firstInSearch, setFirstInSearch)
    OV_PROPERTY(bool, secondInSearch, setSecondInSearch)
    OV_PROPERTY(bool, thirdInSearch, setThirdInSearch)
    OV_PROPERTY(bool, useOnSearchFilter, setUseOnSearchFilter)
    OV_PROPERTY(bool, displayIcon, setDisplayIcon)
    OV_PROPERTY(bool, displayBrand, setDisplayBrand)
    OV_PROPERTY(QString, name, setName)
    OV_PROPERTY(QString, icon, setIcon)
    OV_PROPERTY(std::shared_ptr<OVCapability>, capabilities, setCapabilities)
    OV_PROPERTY(QList<std::shared_ptr<OVDirectoryAccount>>, accounts, setAccounts)
    // "ALWAYS" asks for the disclaimers at every print.
    OV_PROPERTY(QString, disclaimerDisplay, setDisclaimerDisplay)
    OV_PROPERTY(QList<std::shared_ptr<OVDisclaimer>>, disclaimers, setDisclaimers)
    OV_PROPERTY(QStringList, messages, setMessages)

private:
    qint32 m_premium = 0;
};

using OVDirectoryPtr = std::shared_ptr<OVDirectory>;
