#pragma once

#include "RBHazel.h"

namespace trak {

// An RBHazel that also prints with its colour pen alone: three more CMY modes.
class RBClover : public RBHazel
{
public:
    static constexpr int kPrinterType = 15;

    explicit RBClover(SystemServices &services, bool noProbe = false);

    int32_t DefaultPenSet() override { return 1; }
    int VerifyPens() override;
};

} // namespace trak
