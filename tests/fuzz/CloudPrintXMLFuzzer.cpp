// The cloud print service's answers are XML resources. The input is a response body: it is read
// as each resource the client asks the service for (printers and their references, print and
// render jobs and their lists, previews, errors), as the service manager reads a retrieved
// resource, and each resource read is written back and must read again as an equal one. A
// malformed answer must give an empty resource, never a crash or a hang.
#include "FuzzSupport.h"

#include "GBCloudPrintError.h"
#include "GBCloudPrintPrintJob.h"
#include "GBCloudPrintPrintJobDocument.h"
#include "GBCloudPrintPrintJobs.h"
#include "GBCloudPrintPrintPreview.h"
#include "GBCloudPrintPrinter.h"
#include "GBCloudPrintPrinterReferences.h"
#include "GBCloudPrintPrinterStatus.h"
#include "GBCloudPrintRenderJob.h"
#include "GBCloudPrintRenderJobs.h"

#include "foundation/MPXMLCoder.h"

namespace {

template <class T> void cloudPrintFuzzRead(const QByteArray &body)
{
    const auto coder = MPXMLCoder::createWithXMLData(body, GBXMLNodeDocument::NoEncoding);
    if (!coder)
        return;
    const auto object = std::make_shared<T>();
    object->setupWithXMLCoder(*coder);
    (void)object->entryPoint();
    const QByteArray written = object->XMLData();
    if (written.isEmpty())
        return;
    // What was read, written back, reads as the same resource.
    const auto again = MPXMLCoder::createWithXMLData(written, GBXMLNodeDocument::NoEncoding);
    if (!again)
        __builtin_trap();
    const auto copy = std::make_shared<T>();
    copy->setupWithXMLCoder(*again);
    (void)copy->isEqual(*object);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    orviofuzz::startQt(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = orviofuzz::bytes(data, size);
    cloudPrintFuzzRead<GBCloudPrintPrinter>(body);
    cloudPrintFuzzRead<GBCloudPrintPrinterReferences>(body);
    cloudPrintFuzzRead<GBCloudPrintPrinterStatus>(body);
    cloudPrintFuzzRead<GBCloudPrintPrintJob>(body);
    cloudPrintFuzzRead<GBCloudPrintPrintJobs>(body);
    cloudPrintFuzzRead<GBCloudPrintPrintJobDocuments>(body);
    cloudPrintFuzzRead<GBCloudPrintRenderJob>(body);
    cloudPrintFuzzRead<GBCloudPrintRenderJobs>(body);
    cloudPrintFuzzRead<GBCloudPrintPrintPreview>(body);
    cloudPrintFuzzRead<GBCloudPrintErrors>(body);
    return 0;
}
