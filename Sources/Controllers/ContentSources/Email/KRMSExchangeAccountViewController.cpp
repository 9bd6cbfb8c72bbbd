/*
 * Supplies the Exchange form of the account settings screen. The controller makes a details
 * section for the edited account, the section creates its row elements, and the domain row copies
 * text between its edit cell and the account. Each element receives the section's account, so they
 * all work on the same one.
 */
#include "KRMSExchangeAccountViewController.h"

#include "platform/Bundle.h"

KRMSExchangeEmailAccount *KRMSExchangeDomainSectionElement::echangeAccount() const
{
    return dynamic_cast<KRMSExchangeEmailAccount *>(emailAccount().get());
}

void KRMSExchangeDomainSectionElement::setupEditControlCell(MPEditControlCell *cell)
{
    // The base setup runs first so that the label and placeholder set here are the ones that
    // remain.
    KREmailAccountEditSectionElement::setupEditControlCell(cell);
    cell->setLabelText(platform::localizedString(QStringLiteral("cDomain")));
    cell->setValueTextFieldPlaceholder(platform::localizedString(QStringLiteral("cOptional")));
}

void KRMSExchangeDomainSectionElement::updateAnimated(bool)
{
    // An account of another kind shows an empty field.
    const KRMSExchangeEmailAccount *account = echangeAccount();
    editControlCell()->valueTextField()->setText(account ? account->exchangeDomain() : QString());
}

void KRMSExchangeDomainSectionElement::editControlCellDidChangeValue(MPEditControlCell *cell, const QString &value)
{
    // The account is updated before the base handler runs, so the handler already finds the new
    // domain there.
    if (KRMSExchangeEmailAccount *account = echangeAccount())
        account->setExchangeDomain(value);
    KREmailAccountEditSectionElement::editControlCellDidChangeValue(cell, value);
}

QList<std::shared_ptr<KREmailAccountSectionElement>> KRMSExchangeAccountDetailsTableViewSection::elements()
{
    // Rows are created on the first call and then reused, so later calls return the same element
    // objects.
    if (!hasElements()) {
        setElements({ std::make_shared<KREmailAccountAddressSectionElement>(emailAccount()),
            std::make_shared<KRMSExchangeDomainSectionElement>(emailAccount()),
            std::make_shared<KREmailAccountDescriptionSectionElement>(emailAccount()),
            std::make_shared<KREmailAccountPasswordSectionElement>(emailAccount()) });
    }
    return storedElements();
}

std::shared_ptr<KREmailAccountTableViewSection> KRMSExchangeAccountViewController::makeDetailsSection()
{
    return std::make_shared<KRMSExchangeAccountDetailsTableViewSection>(editedEmailAccount());
}
