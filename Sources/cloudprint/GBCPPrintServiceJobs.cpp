// The jobs of a cloud print service: print jobs from contents or from a preview, and preview jobs.
#include "GBCPImageDocument.h"
#include "GBCPPDFDocument.h"
#include "GBCPPrintJob.h"
#include "GBCPPrintService.h"
#include "MPCPPrintPreviewJob.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "documents/Types/KRUTI.h"
#include "platform/Bundle.h"

namespace {

// Fills in a localised job name only when the print info has none, so a name already chosen is
// kept. The print info is shared, so the caller sees the name too. With a localised text "Photo"
// the result is "Photo.pdf" with the extension and "Photo" without it.
void cloudJobDefaultName(const GBCPPrintService::PrintInfoPtr &info, const QString &key, bool withExtension)
{
    if (!info || !info->jobName().isEmpty())
        return;
    const QString text = platform::localizedString(key);
    info->setJobName(withExtension ? QStringLiteral("%1.pdf").arg(text) : text);
}

} // namespace

GBPrintService::PreviewJobPtr GBCPPrintService::previewJobWithMIMEType(const QString &MIMEType)
{
    return MPCPPrintPreviewJob::create(MIMEType, weak_from_this().lock());
}

bool GBCPPrintService::startJob(const JobPtr &job)
{
    const auto cloudJob = std::dynamic_pointer_cast<GBCPPrintJob>(job);
    if (!cloudJob)
        return false;
    // Submitting only starts the work. True means the job was taken on, not that it printed; later
    // failures show in the job's own error and state.
    cloudJob->submit();
    return true;
}

GBPrintService::JobPtr GBCPPrintService::newJobWithPrintableContent(
    const PrintableContentPtr &content, const PrintInfoPtr &info)
{
    // The cast alone does not decide: the content must also report itself as file content,
    // otherwise the image test below gets its turn.
    if (const auto file = std::dynamic_pointer_cast<GBFilePrintableContent>(content);
        file && file->isFilePrintableContent()) {
        // A MIME type without a known type is handled as a general file, not refused.
        const KRUTIPtr type = KRUTI::UTIWithMIMEType(file->contentMIMEType());
        if (type && type->isPDFUTI())
            return newJobWithPDFPrintableContent(file, info);
        return newJobWithFilePrintableContent(file, info);
    }
    if (const auto image = std::dynamic_pointer_cast<GBImagePrintableContent>(content);
        image && image->isImagePrintableContent())
        return newJobWithImagePrintableContent(image, info);
    return nullptr;
}

GBPrintService::JobPtr GBCPPrintService::newJobWithImagePrintableContent(
    const std::shared_ptr<GBImagePrintableContent> &content, const PrintInfoPtr &info)
{
    // A service made from an ID alone makes no job here until an e-mail address has been set or
    // resolved.
    if (email().isEmpty())
        return nullptr;
    // Set before the document is made, because the document is built from the same print info.
    cloudJobDefaultName(info, QStringLiteral("cImage"), true);
    const auto document = GBCPImageDocument::documentWithImagePrintableContent(content, info);
    return document ? GBCPPrintJob::create(info, weak_from_this().lock(), GBCPPrintJob::DocumentPtr(document)) : nullptr;
}

GBPrintService::JobPtr GBCPPrintService::newJobWithPDFPrintableContent(
    const std::shared_ptr<GBFilePrintableContent> &content, const PrintInfoPtr &info)
{
    if (email().isEmpty())
        return nullptr;
    cloudJobDefaultName(info, QStringLiteral("cDocument"), true);
    const auto document = GBCPPDFDocument::documentWithFilePrintableContent(content, info);
    return document ? GBCPPrintJob::create(info, weak_from_this().lock(), GBCPPrintJob::DocumentPtr(document)) : nullptr;
}

GBPrintService::JobPtr GBCPPrintService::newJobWithFilePrintableContent(
    const std::shared_ptr<GBFilePrintableContent> &content, const PrintInfoPtr &info)
{
    if (email().isEmpty())
        return nullptr;
    // The file may be of any type other than PDF, so the default name gets no ".pdf".
    cloudJobDefaultName(info, QStringLiteral("cDocument"), false);
    const auto document = GBCPDocument::documentWithFilePrintableContent(content, info);
    return document ? GBCPPrintJob::create(info, weak_from_this().lock(), GBCPPrintJob::DocumentPtr(document)) : nullptr;
}

GBPrintService::JobPtr GBCPPrintService::newJobWithPrintableContents(
    const QList<PrintableContentPtr> &contents, const PrintInfoPtr &info)
{
    QList<GBCPPrintJob::DocumentPtr> documents;
    for (const PrintableContentPtr &content : contents) {
        const auto file = std::dynamic_pointer_cast<GBFilePrintableContent>(content);
        // Contents that are not files are skipped without failing the rest: two files and an image
        // give a job with two documents.
        if (!file || !file->isFilePrintableContent())
            continue;
        if (const auto document = GBCPDocument::documentWithFilePrintableContent(file, info)) {
            // All documents share one print info, so each takes its title from its own content.
            document->setTitle(file->contentTitle());
            documents.append(document);
        }
    }
    // A job without documents would send nothing and still count as printed.
    if (documents.isEmpty())
        return nullptr;
    return GBCPPrintJob::create(info, weak_from_this().lock(), documents);
}

GBPrintService::JobPtr GBCPPrintService::newJobWithPreviewJob(const PreviewJobPtr &previewJob, const PrintInfoPtr &info)
{
    // A preview whose processing job was already taken over holds none, so a second call with it
    // gives null.
    const auto preview = std::dynamic_pointer_cast<MPCPPrintPreviewJob>(previewJob);
    if (!preview || !preview->printJob())
        return nullptr;
    auto job = GBCPPrintJob::create(info, weak_from_this().lock(), preview->printJob());
    // The preview lets go of the processing job only once the new job holds it. If creation fails,
    // the preview keeps it and the call can be repeated.
    if (job)
        preview->setPrintJob(nullptr);
    return job;
}
