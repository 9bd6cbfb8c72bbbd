/*
 * Gets a preview file for a print job document as a chain of three steps: create the preview or
 * update the one the document holds, poll its status until it reaches a final state, then download
 * the result. start() builds the steps anew for each run. Inputs that depend on an earlier step
 * are filled in by operationWillStart(), and results are picked up by operationDidFinish(); both
 * tell the steps apart by name and then hand over to the composite.
 */
#include "MPCPPreviewOperation.h"

#include "GBCloudPrintLink.h"

MPCPPreviewOperation::MPCPPreviewOperation(std::shared_ptr<GBCloudPrintPrintJobDocument> document)
    : m_printJobDocument(std::move(document))
{ }

const QSet<QString> &MPCPPreviewOperation::completedStates()
{
    // The match is exact and case-sensitive. A missing status or any other state counts as not
    // completed, so polling goes on.
    static const QSet<QString> states { QStringLiteral("Completed"), QStringLiteral("Cancelled"),
        QStringLiteral("Aborted") };
    return states;
}

bool MPCPPreviewOperation::isPreviewCompleted() const
{
    const auto status = m_printPreview ? m_printPreview->status() : nullptr;
    return status && completedStates().contains(status->state());
}

void MPCPPreviewOperation::start()
{
    // Must come before the composite's start, which runs the steps set here. New steps are needed
    // because an earlier run may have cleared the status step's repeats flag.
    setupOperation();
    MPCPCompositeOperation::start();
}

namespace {

void previewOperationCopyURIs(GBCloudPrintPrintPreview &preview)
{
    // The status and the processing elements get their own addresses from the preview's two
    // actions, so that they can be requested separately. A pair with either half missing is left
    // alone.
    if (const auto status = preview.status(); status && preview.statusURI())
        status->setURI(preview.statusURI()->URI());
    if (const auto elements = preview.processingElements(); elements && preview.processingElementsURI())
        elements->setURI(preview.processingElementsURI()->URI());
}

} // namespace

void MPCPPreviewOperation::setupPrintPreview()
{
    auto preview = std::make_shared<GBCloudPrintPrintPreview>();
    const auto description = m_printJobDocument ? m_printJobDocument->documentDescription() : nullptr;
    if (description && description->preview())
        preview->setURI(description->preview()->URI());
    auto elements = std::make_shared<GBCloudPrintPrintPreviewProcessingElements>();
    elements->setPreviewType(QStringLiteral("PDF"));
    elements->setPreviewImageShortEdgeWidth(QStringLiteral("Large"));
    preview->setProcessingElements(elements);
    preview->setStatusURI(std::make_shared<GBCloudPrintGETAction>());
    preview->setProcessingElementsURI(std::make_shared<GBCloudPrintPUTAction>());
    m_printPreview = preview;
}

void MPCPPreviewOperation::setupOperation()
{
    // Cleared so that a path from an earlier run is not taken for this run's result.
    m_outputFilePath.clear();
    MPCPOperationPtr first;
    const auto held = m_printJobDocument ? m_printJobDocument->documentPreview() : nullptr;
    if (held) {
        m_printPreview = held;
        // No create step runs on this branch, so the addresses are copied now instead of after it.
        previewOperationCopyURIs(*held);
        first = std::make_shared<MPCPUpdateOperation>(held->processingElements());
        first->setName(UpdateProcessingElementsStep);
    } else {
        setupPrintPreview();
        first = std::make_shared<MPCPCreateOperation>(m_printPreview);
        first->setName(CreatePreviewStep);
    }
    auto status = std::make_shared<MPCPResolveOperation>(m_printPreview->status());
    status->setName(GetStatusStep);
    status->setRepeats(true);
    // The composite waits this long before each start of the step, so the first poll is delayed
    // too.
    status->setDelay(StatusPollInterval);
    auto download = std::make_shared<MPCPDownloadActionOperation>(std::make_shared<GBCloudPrintGETAction>());
    download->setName(DownloadPreviewStep);
    setOperations({ first, status, download });
    // The steps are new and have not received a client set on this operation earlier; without one
    // they go on using the calling thread's.
    if (const auto manager = ownServiceManager())
        setServiceManager(manager);
}

void MPCPPreviewOperation::operationWillStart(MPCPOperation *operation)
{
    const QString &step = operation->name();
    if (step == CreatePreviewStep) {
        // From here on the document holds the preview, so a later start() takes the update branch.
        if (m_printJobDocument)
            m_printJobDocument->setDocumentPreview(m_printPreview);
    } else if (step == GetStatusStep) {
        auto *resolve = static_cast<MPCPResolveOperation *>(operation);
        // A new preview may have had no status when the steps were built, so it is looked up again
        // before main() needs it.
        if (!resolve->object() && m_printPreview)
            resolve->setObject(m_printPreview->status());
    } else if (step == DownloadPreviewStep) {
        auto *download = static_cast<MPCPDownloadActionOperation *>(operation);
        const auto status = m_printPreview ? m_printPreview->status() : nullptr;
        const auto link = status ? status->link() : nullptr;
        if (download->action())
            download->action()->setURI(link ? link->href() : QString());
    }
    MPCPCompositeOperation::operationWillStart(operation);
}

void MPCPPreviewOperation::operationDidFinish(MPCPOperation *operation)
{
    const QString &step = operation->name();
    if (step == CreatePreviewStep) {
        if (m_printPreview)
            previewOperationCopyURIs(*m_printPreview);
    } else if (step == GetStatusStep) {
        // A cancelled or aborted preview goes on to the download as well: without a link to a
        // file the download fails with the client's error.
        if (isPreviewCompleted())
            operation->setRepeats(false);
    } else if (step == DownloadPreviewStep) {
        m_outputFilePath = static_cast<MPCPDownloadActionOperation *>(operation)->filePath();
    }
    // Comes last: after the download the queue is empty and the owner is told of the end, so the
    // output path has to be set by then.
    MPCPCompositeOperation::operationDidFinish(operation);
}
