// Start-up wiring of the cloud render previews into the documents' preview-job processor: a
// document no print service previews is rendered by the cloud service, whatever the printer.
#include "MPCPRenderPreviewJob.h"

#include "documents/Processors/KRPreviewJobDocumentProcessor.h"

namespace {
const bool cloudRenderPreviewRegistered = [] {
    KRPreviewJobDocumentProcessor::setRenderPreviewJobFactory(
        [](const QString &MIMEType, const GBPrintService::Ptr &service) -> GBPrintService::PreviewJobPtr {
            return std::make_shared<MPCPRenderPreviewJob>(MIMEType, service);
        });
    return true;
}();
} // namespace
