#pragma once

#include "GBCloudPrintPrintJob.h"

#include <memory>

// What a cloud print job of the local queue tells the job history: the service's job once it
// exists there.
class GBCPPrintJobBinding
{
public:
    virtual ~GBCPPrintJobBinding() = default;
    // Null until the job was made on the service.
    virtual std::shared_ptr<GBCloudPrintPrintJob> cloudPrintJob() const = 0;
};
