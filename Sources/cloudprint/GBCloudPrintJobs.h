#pragma once

#include "GBCloudPrintJobReference.h"

// A list of the account's print or render jobs; the list is the parent of its references.
class GBCloudPrintJobs
{
public:
    virtual ~GBCloudPrintJobs() = default;
    virtual QList<std::shared_ptr<GBCloudPrintJobReference>> jobReferences() const = 0;
    virtual void setJobReferences(const QList<std::shared_ptr<GBCloudPrintJobReference>> &references) = 0;
};
