#pragma once

#include "KRViewController.h"

#include <memory>

// The base of the about and legal-information screens. create() answers the device's variant.
class GBInformationViewController : public KRViewController
{
    Q_OBJECT

public:
    static std::shared_ptr<GBInformationViewController> create();
};

class KRiPadInformationViewController : public GBInformationViewController
{
    Q_OBJECT
};

class KRiPhoneInformationViewController : public GBInformationViewController
{
    Q_OBJECT
};
