/*
 * Supplies the rows of an account's details section: address, description and password, in that
 * order, all working on the section's one account.
 */
#include "KRGenericEmailAccountViewController.h"

#include "KREmailAccountEditSectionElement.h"

QList<std::shared_ptr<KREmailAccountSectionElement>> KRGenericAccountDetailsTableViewSection::elements()
{
    // Built on first request, then reused.
    if (!hasElements()) {
        setElements({ std::make_shared<KREmailAccountAddressSectionElement>(emailAccount()),
            std::make_shared<KREmailAccountDescriptionSectionElement>(emailAccount()),
            std::make_shared<KREmailAccountPasswordSectionElement>(emailAccount()) });
    }
    return storedElements();
}
