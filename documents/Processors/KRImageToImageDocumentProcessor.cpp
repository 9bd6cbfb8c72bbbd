/*
 * Passes an image on undrawn for a Wi-Fi printer: the output is a copy of the input info, and
 * after the base class has done its work the run ends from a block queued on the main run loop.
 */
#include "documents/Processors/KRImageToImageDocumentProcessor.h"

#include "documents/Factory/KRPrinterKinds.h"
#include "documents/Processors/KRPrintProcessorsContext.h"

#include "platform/RunLoop.h"

namespace {

const bool registeredKRImageToImageDocumentProcessor = [] {
    static const KRDocumentProcessorClassOf<KRImageToImageDocumentProcessor> processorClass;
    KRDocumentProcessorBase::registerDocumentProcessorClass(&processorClass);
    return true;
}();

} // namespace

KRDocumentInfoPtr KRImageToImageDocumentProcessor::outputDocumentWithInputDocument(
    const KRDocumentInfoPtr &input, const KRProcessorsContext &context)
{
    // A context of another type casts to null and is refused, as is one without print info.
    const auto *print = dynamic_cast<const KRPrintProcessorsContext *>(&context);
    if (!input || !print || !print->printInfo() || !input->isImageDocumentInfo()
        || !KRPrinterKinds::isWiFiPrinter(print->printInfo()->printer()))
        return nullptr;
    return input->copy();
}

void KRImageToImageDocumentProcessor::performDocumentProcessing()
{
    KRImageDocumentProcessor::performDocumentProcessing();
    const auto self = std::static_pointer_cast<KRImageToImageDocumentProcessor>(shared_from_this());
    const quint64 run = currentRun();
    // The block holds the processor alive, and does nothing when the run number has changed since
    // it was queued.
    platform::RunLoop::main()->perform([self, run] {
        if (self->currentRun() == run)
            self->finishDocumentProcessing();
    });
}
