// The jobs of a print location: one upload job for all the documents of a print.
#include "KRMSVFileDocument.h"
#include "KRMSVImageDocument.h"
#include "KRMSVPrintLocationJob.h"
#include "KRMSVPrintService.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "Spoolcraft/PrintService/core/GBPrintableContent.h"
#include "platform/Bundle.h"

namespace {

// Both the C++ type and the content's own flag must agree. Null content gives null, because the
// cast of an empty pointer is empty.
std::shared_ptr<GBFilePrintableContent> fileContentOf(const GBPrintService::PrintableContentPtr &content)
{
    auto file = std::dynamic_pointer_cast<GBFilePrintableContent>(content);
    return file && file->isFilePrintableContent() ? file : nullptr;
}

std::shared_ptr<GBImagePrintableContent> imageContentOf(const GBPrintService::PrintableContentPtr &content)
{
    auto image = std::dynamic_pointer_cast<GBImagePrintableContent>(content);
    return image && image->isImagePrintableContent() ? image : nullptr;
}

} // namespace

// Tries the content as a file, then as an image; anything else gives no job. The job gets a list
// of one document, so it has the same shape as a job made from several contents.
GBPrintService::JobPtr KRMSVPrintService::newJobWithPrintableContent(
    const PrintableContentPtr &content, const PrintInfoPtr &info)
{
    if (!info)
        return nullptr;
    // The job takes shared ownership of the service, so the service must itself be held by a
    // shared_ptr; otherwise the lock is empty and no job is made.
    const auto self = weak_from_this().lock();
    if (!self)
        return nullptr;
    if (const auto file = fileContentOf(content)) {
        // The default name is written into the caller's info before the document is built from it,
        // and it remains there even when no document results.
        if (info->jobName().isEmpty())
            info->setJobName(platform::localizedString(QStringLiteral("cDocument")));
        auto document = KRMSVFileDocument::documentWithFilePrintableContent(file, info);
        if (!document)
            return nullptr;
        document->setTitle(info->jobName());
        return std::make_shared<KRMSVPrintLocationJob>(info, self, QList<std::shared_ptr<GBDocument>> { document });
    }
    if (const auto image = imageContentOf(content)) {
        // An unnamed image gets a name ending in ".pdf", whereas an unnamed file gets the bare
        // localised word.
        if (info->jobName().isEmpty())
            info->setJobName(QStringLiteral("%1.pdf").arg(platform::localizedString(QStringLiteral("cImage"))));
        auto document = KRMSVImageDocument::documentWithImagePrintableContent(image, info);
        if (!document)
            return nullptr;
        document->setTitle(info->jobName());
        return std::make_shared<KRMSVPrintLocationJob>(info, self, QList<std::shared_ptr<GBDocument>> { document });
    }
    return nullptr;
}

// Collects the file contents in their given order and leaves out whatever yields no document: a
// file, an image and a file give one job with two documents. Job name and document titles are left
// as they are, unlike with a single content.
GBPrintService::JobPtr KRMSVPrintService::newJobWithPrintableContents(
    const QList<PrintableContentPtr> &contents, const PrintInfoPtr &info)
{
    if (!info)
        return nullptr;
    QList<std::shared_ptr<GBDocument>> documents;
    for (const auto &content : contents)
        if (const auto file = fileContentOf(content))
            if (auto document = KRMSVFileDocument::documentWithFilePrintableContent(file, info))
                documents.append(document);
    const auto self = weak_from_this().lock();
    if (documents.isEmpty() || !self)
        return nullptr;
    return std::make_shared<KRMSVPrintLocationJob>(info, self, documents);
}

// Accepts the upload jobs made above; null or another kind of job gives false. True means that
// submit() was called and says nothing of its outcome.
bool KRMSVPrintService::startJob(const JobPtr &job)
{
    auto *upload = dynamic_cast<KRMSVPrintLocationJob *>(job.get());
    if (!upload)
        return false;
    upload->submit();
    return true;
}
