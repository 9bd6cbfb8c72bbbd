#pragma once

#include "KREmailAccountDetailsTableViewSection.h"
#include "KREmailAccountViewController.h"

// Address, description and password.
class KRGenericAccountDetailsTableViewSection : public KREmailAccountDetailsTableViewSection
{
    Q_OBJECT

public:
    using KREmailAccountDetailsTableViewSection::KREmailAccountDetailsTableViewSection;
    QList<std::shared_ptr<KREmailAccountSectionElement>> elements() override;
};

// The settings screen of every account but an Exchange one.
class KRGenericEmailAccountViewController : public KREmailAccountViewController
{
    Q_OBJECT

public:
    using KREmailAccountViewController::KREmailAccountViewController;
};
