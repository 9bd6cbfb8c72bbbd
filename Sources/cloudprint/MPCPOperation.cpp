/*
 * Carries out single cloud print calls as operations with a common life cycle. start() schedules
 * delayedStart(), which announces the operation and runs main(); there a single step checks its
 * input and makes one call on the client with itself as the sender. The client's answer comes back
 * through one of the serviceManager callbacks, which ends in finish() or in a failure told to the
 * delegate. Nothing is sent when the input is missing.
 */
#include "MPCPOperation.h"

#include "platform/RunLoop.h"

#include <QtCore/QPointer>

#include <chrono>

MPCPOperation::MPCPOperation() = default;

MPCPOperation::~MPCPOperation()
{
    cancelPendingStart();
}

void MPCPOperation::cancelPendingStart()
{
    if (m_pendingStart) {
        platform::Scheduler::current().cancel(m_pendingStart);
        m_pendingStart = 0;
    }
}

void MPCPOperation::start()
{
    // A second start() before the first has begun replaces it, so the operation begins once.
    cancelPendingStart();
    const std::weak_ptr<bool> alive = m_alive;
    // The start runs on this thread, where the operation may also be ended: a clock that fires
    // its work on another thread hands it over here rather than race the operation's end.
    const QPointer<platform::RunLoop> loop = platform::RunLoop::current();
    m_pendingStart = platform::Scheduler::current().schedule(std::chrono::milliseconds(0), nullptr, [this, alive, loop] {
        // The run loop may have ended before the timer fires; the start is then dropped.
        if (!loop)
            return;
        // Runs the block at once when already on the loop's thread and queues it there otherwise.
        QMetaObject::invokeMethod(
            loop.data(),
            [this, alive] {
                // Tested only here, on the operation's own thread: on the timer's thread the
                // operation could be destroyed between the test and its use.
                if (alive.expired())
                    return;
                m_pendingStart = 0;
                delayedStart();
            },
            Qt::AutoConnection);
    });
}

void MPCPOperation::delayedStart()
{
    // The flag is cleared at the beginning of the run, not in start(), so isStopped() stays true
    // after a stop until the new run really begins.
    m_stopped = false;
    const std::weak_ptr<bool> alive = m_alive;
    if (m_delegate)
        m_delegate->operationWillStart(this);
    // The delegate may have released the operation, so the token is tested before the member
    // m_stopped is read.
    if (alive.expired() || m_stopped)
        return;
    main();
}

void MPCPOperation::stop()
{
    // The state is settled before the delegate is told, and nothing is touched after that call,
    // since the delegate may release the operation in it.
    m_stopped = true;
    cancelPendingStart();
    if (m_delegate)
        m_delegate->operationDidStop(this);
}

std::shared_ptr<GBCloudPrintServiceManager> MPCPOperation::serviceManager() const
{
    return m_serviceManager ? m_serviceManager : GBCloudPrintServiceManager::defaultServiceManager();
}

void MPCPOperation::setServiceManager(std::shared_ptr<GBCloudPrintServiceManager> manager)
{
    m_serviceManager = std::move(manager);
}

platform::ErrorPtr MPCPOperation::missingInputError()
{
    return std::make_shared<platform::Error>(ErrorDomain, ErrorMissingInput);
}

// Single steps -------------------------------------------------------------------------------

MPCPBaseOperation::~MPCPBaseOperation()
{
    // Whatever the request still brings is dropped; nobody is told of a step that is gone.
    if (const auto manager = m_usedManager.lock())
        manager->dismissSender(this);
}

void MPCPBaseOperation::stop()
{
    if (const auto manager = m_usedManager.lock())
        manager->dismissSender(this);
    MPCPOperation::stop();
}

std::shared_ptr<GBCloudPrintServiceManager> MPCPBaseOperation::clientForCall()
{
    auto manager = serviceManager();
    // Remembered because serviceManager() can give another client later, after setServiceManager()
    // for example, while the dismissal must reach the one that took the call. The weak reference
    // does not keep that client alive.
    m_usedManager = manager;
    return manager;
}

void MPCPBaseOperation::finish()
{
    if (delegate())
        delegate()->operationDidFinish(this);
}

void MPCPBaseOperation::failMissingInput()
{
    if (delegate())
        delegate()->operationDidFailWithError(this, missingInputError());
}

void MPCPBaseOperation::serviceManagerDidFailWithError(
    GBCloudPrintServiceManager *, const platform::ErrorPtr &error, const QVariantMap &)
{
    if (delegate())
        delegate()->operationDidFailWithError(this, error);
}

void MPCPRetriveOperation::main()
{
    // Without a class the client reports that no request could be made.
    clientForCall()->retriveObjectOfClass(m_objectClass, this);
}

void MPCPRetriveOperation::serviceManagerDidRetriveObject(
    GBCloudPrintServiceManager *, const std::shared_ptr<GBCloudPrintObject> &object)
{
    // Stored before finish(), because the delegate may read object() while it is being told.
    m_object = object;
    finish();
}

void MPCPResolveOperation::main()
{
    // A missing object is reported from within main() itself, before any client is asked for.
    if (!object())
        return failMissingInput();
    clientForCall()->resolveObject(object(), this);
}

void MPCPResolveOperation::serviceManagerDidResolveObject(
    GBCloudPrintServiceManager *, const std::shared_ptr<GBCloudPrintObject> &)
{
    finish();
}

void MPCPCreateOperation::main()
{
    if (!object())
        return failMissingInput();
    clientForCall()->createObject(object(), this);
}

void MPCPCreateOperation::serviceManagerDidCreateObject(
    GBCloudPrintServiceManager *, const std::shared_ptr<GBCloudPrintObject> &)
{
    finish();
}

void MPCPUpdateOperation::main()
{
    // This reference keeps the resource alive until its parent is put back, even if setObject()
    // replaces it during the call.
    const auto resource = object();
    if (!resource)
        return failMissingInput();
    const auto manager = clientForCall();
    GBCloudPrintObject *parent = resource->parent();
    resource->setParent(nullptr);
    // The body and the path are made during the call: the parent plays no part in either.
    manager->updateObject(resource, this);
    resource->setParent(parent);
}

void MPCPUpdateOperation::serviceManagerDidUpdateObject(
    GBCloudPrintServiceManager *, const std::shared_ptr<GBCloudPrintObject> &)
{
    finish();
}

void MPCPActionOperation::main()
{
    if (!m_action)
        return failMissingInput();
    clientForCall()->performAction(m_action, this);
}

void MPCPActionOperation::serviceManagerDidPerformAction(
    GBCloudPrintServiceManager *, const std::shared_ptr<GBCloudPrintAction> &)
{
    finish();
}

void MPCPUploadActionOperation::main()
{
    // Only null data counts as missing: a default-made QByteArray fails, while an empty but
    // non-null one, such as QByteArray(""), is uploaded.
    if (!action() || m_data.isNull())
        return failMissingInput();
    clientForCall()->performUploadAction(action(), m_data, this);
}

void MPCPUploadActionOperation::serviceManagerDidUploadDataForAction(
    GBCloudPrintServiceManager *, const std::shared_ptr<GBCloudPrintAction> &)
{
    finish();
}

void MPCPUploadActionOperation::serviceManagerDidSendBytes(
    GBCloudPrintServiceManager *, quint64 count, const std::shared_ptr<GBCloudPrintObject> &)
{
    if (delegate())
        delegate()->operationDidSendBytes(this, count);
}

void MPCPDownloadActionOperation::main()
{
    if (!action())
        return failMissingInput();
    clientForCall()->performDownloadAction(action(), this);
}

void MPCPDownloadActionOperation::serviceManagerDidDownloadDataForAction(
    GBCloudPrintServiceManager *, const std::shared_ptr<GBCloudPrintAction> &, const QString &filePath)
{
    // The path must be in place before finish(), since a delegate may fetch filePath() from inside
    // operationDidFinish().
    m_filePath = filePath;
    finish();
}
