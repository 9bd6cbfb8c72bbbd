#include "GBInformationViewController.h"

#include "platform/Device.h"

std::shared_ptr<GBInformationViewController> GBInformationViewController::create()
{
    if (platform::Device::current().userInterfaceIdiom() == platform::Device::UserInterfaceIdiom::Pad)
        return std::make_shared<KRiPadInformationViewController>();
    return std::make_shared<KRiPhoneInformationViewController>();
}
