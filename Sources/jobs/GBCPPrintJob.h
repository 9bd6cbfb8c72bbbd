#pragma once

#include "GBCloudPrintPrintJob.h"

#include <memory>

// What a cloud print job of the local queue adds to its print job; the cloud print service's job
// class implements it.
class GBCPPrintJob
{
public:
    virtual ~GBCPPrintJob() = default;
    // The service's job once it was made, else null.
    virtual std::shared_ptr<GBCloudPrintPrintJob> printJob() const = 0;
};
