#pragma once

#include "KRNetPrintService.h"

// A network print service for the raster type, registered for "_pdl-datastream._tcp." in the
// test binary (the raster print path registers the real one).
class TestNetPrintService : public KRNetPrintService
{
public:
    using KRNetPrintService::KRNetPrintService;

    QString printServiceType() const override { return GBPrintService::TRAKPrintServiceType; }
    bool startJob(const JobPtr &) override { return false; }

protected:
    JobPtr newJobWithPreviewJob(const PreviewJobPtr &, const PrintInfoPtr &) override { return nullptr; }
    JobPtr newJobWithPrintableContent(const PrintableContentPtr &, const PrintInfoPtr &) override { return nullptr; }
    JobPtr newJobWithPrintableContents(const QList<PrintableContentPtr> &, const PrintInfoPtr &) override
    {
        return nullptr;
    }
    JobPtr newJobWithPrintJob(const JobPtr &, const PrintInfoPtr &) override { return nullptr; }
    std::optional<QList<GBPaper>> buildAvailablePapers() override { return std::nullopt; }
};
