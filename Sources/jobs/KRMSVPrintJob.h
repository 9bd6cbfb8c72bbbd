#pragma once

#include "OVJob.h"

#include <memory>

// What a print-location job of the local queue adds to its print job; the print-location
// subsystem's job class implements it.
class KRMSVPrintJob
{
public:
    virtual ~KRMSVPrintJob() = default;
    virtual std::shared_ptr<OVJob> job() const = 0;
};
