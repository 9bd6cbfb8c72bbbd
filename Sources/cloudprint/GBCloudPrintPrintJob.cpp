/*
 * Builds a print job out of a job list entry and answers questions about a job from the children
 * it holds. Whether it is completed comes from the status child, and its identifier from the link,
 * so both answers change as soon as an answer from the service replaces those values. Nothing is
 * cached in the job itself.
 */
#include "GBCloudPrintPrintJob.h"

#include "GBCloudPrintJobReference.h"
#include "GBCloudPrintLink.h"

std::shared_ptr<GBCloudPrintPrintJob> GBCloudPrintPrintJob::createWithReference(
    const std::shared_ptr<GBCloudPrintJobReference> &reference)
{
    if (!reference)
        return nullptr;
    // Only the description, the status and possibly a link are filled; the documents, processing
    // elements and both actions stay unset, so their getters return null.
    auto job = std::make_shared<GBCloudPrintPrintJob>();
    auto description = std::make_shared<GBCloudPrintPrintJobDescription>();
    description->setName(reference->name());
    description->setJobOriginatingUserName(reference->jobOriginatingUserName());
    job->setJobDescription(description);
    auto status = std::make_shared<GBCloudPrintPrintJobStatus>();
    status->setState(reference->state());
    status->setDateTimeAtCreation(reference->dateTimeAtCreation());
    job->setStatus(status);
    // A link of its own with the same address: the reference keeps its link.
    if (const auto referenceLink = reference->link()) {
        auto link = std::make_shared<GBCloudPrintLink>();
        link->setHref(referenceLink->href());
        job->setLink(link);
    }
    return job;
}

const QSet<QString> &GBCloudPrintPrintJob::completedStates()
{
    // Matching is exact, including case, so a state in any other spelling counts as not completed.
    static const QSet<QString> states { QStringLiteral("Completed"), QStringLiteral("Cancelled"),
        QStringLiteral("Aborted"), QStringLiteral("CompletedWithError") };
    return states;
}

bool GBCloudPrintPrintJob::isCompleted() const
{
    // A job without a status, or with a status that has no state yet, counts as not completed.
    const auto held = status();
    return held && !held->state().isNull() && completedStates().contains(held->state());
}

QString GBCloudPrintPrintJob::jobID() const
{
    const auto held = link();
    if (!held || held->href().isNull())
        return {};
    // Works on a copy, so the link keeps its final "/". For example "/jobs/printjobs/42/" is cut
    // to "/jobs/printjobs/42" and gives "42". Without any "/" lastIndexOf returns -1, the start
    // becomes 0 and the whole href is returned.
    QString href = held->href();
    if (href.endsWith(QLatin1Char('/')))
        href.chop(1);
    return href.mid(href.lastIndexOf(QLatin1Char('/')) + 1);
}

void GBCloudPrintPrintJob::visitFields(GBCloudPrintFieldVisitor &visitor)
{
    GBCloudPrintObject::visitFields(visitor);
    visitor.object(QStringLiteral("PrintJobDescription"), m_jobDescription);
    visitor.object(QStringLiteral("PrintJobProcessingElements"), m_processingElements);
    visitor.object(QStringLiteral("PrintJobDocuments"), m_documents);
    visitor.object(QStringLiteral("PrintJobStatus"), m_status);
    visitor.object(QStringLiteral("PrintURI"), m_print);
    visitor.object(QStringLiteral("CancelURI"), m_cancel);
}
