#pragma once

#include "KREmailAccountDetailsTableViewSection.h"
#include "KREmailAccountEditSectionElement.h"
#include "KREmailAccountViewController.h"
#include "KRMSExchangeEmailAccount.h"

// The optional Windows domain of an Exchange account.
class KRMSExchangeDomainSectionElement : public KREmailAccountEditSectionElement
{
public:
    using KREmailAccountEditSectionElement::KREmailAccountEditSectionElement;
    // The account as an Exchange account; null for another kind.
    KRMSExchangeEmailAccount *echangeAccount() const;
    void updateAnimated(bool animated) override;
    void editControlCellDidChangeValue(MPEditControlCell *cell, const QString &value) override;

protected:
    void setupEditControlCell(MPEditControlCell *cell) override;
};

// Address, domain, description and password.
class KRMSExchangeAccountDetailsTableViewSection : public KREmailAccountDetailsTableViewSection
{
    Q_OBJECT

public:
    using KREmailAccountDetailsTableViewSection::KREmailAccountDetailsTableViewSection;
    QList<std::shared_ptr<KREmailAccountSectionElement>> elements() override;
};

// The settings screen of an Exchange account.
class KRMSExchangeAccountViewController : public KREmailAccountViewController
{
    Q_OBJECT

public:
    using KREmailAccountViewController::KREmailAccountViewController;

protected:
    std::shared_ptr<KREmailAccountTableViewSection> makeDetailsSection() override;
};
