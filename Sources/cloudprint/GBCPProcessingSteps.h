#pragma once

#include "GBCloudPrintObject.h"
#include "MPCPCompositeOperation.h"

#include "platform/Scheduler.h"

#include <functional>
#include <memory>

class GBCloudPrintAction;

// What a processing job (print or render) does the same way around its chain of service
// operations: the one running operation, whose delegate the job is; the job held alive while a
// cancel is on its way; and a finish told on a later turn of the run loop. The chains themselves,
// their steps and the states they set belong to each job.
class GBCPProcessingSteps
{
public:
    explicit GBCPProcessingSteps(MPCPOperationDelegate *job)
        : m_job(job)
    { }
    // Leaves and stops the running operation and drops a finish not yet told.
    ~GBCPProcessingSteps();
    GBCPProcessingSteps(const GBCPProcessingSteps &) = delete;
    GBCPProcessingSteps &operator=(const GBCPProcessingSteps &) = delete;

    const MPCPOperationPtr &operation() const { return m_operation; }
    // The old operation is stopped, left and released on the next turn; the job is the new one's
    // delegate.
    void setOperation(const MPCPOperationPtr &operation);
    // Whether the running operation is the named step.
    bool isRunning(const QString &step) const { return m_operation && m_operation->name() == step; }

    // Keeps the job alive until the cancel has been answered (the caller may drop it meanwhile).
    void holdJob(std::shared_ptr<void> job)
    {
        if (!m_heldJob)
            m_heldJob = std::move(job);
    }
    // Lets the job go on the next turn, so that a call still on its stack returns first.
    void releaseJob() { releaseLater(std::move(m_heldJob)); }

    // Tells the finish after the delay unless the steps go first; a finish already waiting is
    // replaced.
    void scheduleFinish(double delaySeconds, std::function<void()> finish);
    void cancelFinish();

    static MPCPOperationPtr named(MPCPOperationPtr operation, const QString &step);
    // The one-action chain that cancels the job on the service, named as the step.
    static MPCPOperationPtr cancelChain(const std::shared_ptr<GBCloudPrintAction> &cancel, const QString &step);

    // Keeps an object alive until the next turn of the run loop, so that a caller still on the
    // stack is not destroyed under itself.
    template <class T> static void releaseLater(std::shared_ptr<T> object)
    {
        if (!object)
            return;
        platform::Scheduler::current().schedule(
            std::chrono::milliseconds(0), nullptr, [object]() mutable { object.reset(); });
    }

    // The document of the list whose resource tree holds the object.
    template <class Document, class Documents>
    static std::shared_ptr<Document> documentOwning(GBCloudPrintObject *object, const Documents &documents)
    {
        GBCloudPrintObject *node = object;
        while (node && !dynamic_cast<Document *>(node))
            node = node->parent();
        if (!node || !documents)
            return nullptr;
        for (const auto &document : documents->elements()) {
            if (document.get() == node)
                return document;
        }
        return nullptr;
    }

private:
    MPCPOperationDelegate *m_job;
    MPCPOperationPtr m_operation;
    std::shared_ptr<void> m_heldJob;
    platform::Scheduler::TimerId m_pendingFinish = 0;
};
