#pragma once

#include "KRViewController.h"

#include <functional>
#include <memory>

// The base of the about and legal-information screens. create() answers the device's variant,
// made by the factory the settings subsystem installs at start-up (a plain screen until then).
class GBInformationViewController : public KRViewController
{
    Q_OBJECT

public:
    using Factory = std::function<std::shared_ptr<GBInformationViewController>()>;

    static std::shared_ptr<GBInformationViewController> create();
    static void setFactory(Factory factory);
};
