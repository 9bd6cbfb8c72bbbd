#pragma once

#include "GBCloudPrintServiceManager.h"

#include "platform/Error.h"
#include "platform/Scheduler.h"

#include <memory>

class MPCPOperation;
class MPCPCompositeOperation;

// What the owner of an operation hears, on the operation's thread; every call is optional.
class MPCPOperationDelegate
{
public:
    virtual ~MPCPOperationDelegate() = default;
    virtual void operationWillStart(MPCPOperation *) { }
    virtual void operationDidFinish(MPCPOperation *) { }
    virtual void operationDidStop(MPCPOperation *) { }
    virtual void operationDidFailWithError(MPCPOperation *, const platform::ErrorPtr &) { }
    // Upload progress: the bytes sent so far by the upload step.
    virtual void operationDidSendBytes(MPCPOperation *, quint64) { }
    // A step of a composite (or of a composite nested in it) starts or finished.
    virtual void compositeOperationWillPerformOperation(MPCPCompositeOperation *, MPCPOperation *) { }
    virtual void compositeOperationDidPerformOperation(MPCPCompositeOperation *, MPCPOperation *) { }
};

// One step of cloud work, or a chain of them. An operation begins one run-loop turn after start()
// (a timer of the scheduler), on the thread that started it, and may be started again once it
// ended. It uses the calling thread's cloud print client unless one is set.
class MPCPOperation
{
public:
    static inline const QString ErrorDomain = QStringLiteral("MPCPOperationErrorDomain");
    static constexpr qint64 ErrorMissingInput = -999;

    MPCPOperation();
    // Cancels a pending start.
    virtual ~MPCPOperation();
    MPCPOperation(const MPCPOperation &) = delete;
    MPCPOperation &operator=(const MPCPOperation &) = delete;

    virtual void start();
    // Clears the stopped flag, tells the delegate, and runs main() unless the delegate stopped it.
    void delayedStart();
    virtual void stop();

    MPCPOperationDelegate *delegate() const { return m_delegate; }
    void setDelegate(MPCPOperationDelegate *delegate) { m_delegate = delegate; }
    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    // A composite runs the step again after it finished.
    bool isRepeats() const { return m_repeats; }
    void setRepeats(bool repeats) { m_repeats = repeats; }
    // Seconds a composite waits before starting the step.
    double delay() const { return m_delay; }
    void setDelay(double seconds) { m_delay = seconds; }
    bool isStopped() const { return m_stopped; }

    std::shared_ptr<GBCloudPrintServiceManager> serviceManager() const;
    // The client set on the operation; null when it uses the calling thread's.
    const std::shared_ptr<GBCloudPrintServiceManager> &ownServiceManager() const { return m_serviceManager; }
    virtual void setServiceManager(std::shared_ptr<GBCloudPrintServiceManager> manager);

    static platform::ErrorPtr missingInputError();

protected:
    virtual void main() { }
    // Null once the operation was destroyed (a delegate may release it from inside a callback).
    std::weak_ptr<bool> aliveToken() const { return m_alive; }

private:
    void cancelPendingStart();

    MPCPOperationDelegate *m_delegate = nullptr;
    QString m_name;
    bool m_repeats = false;
    double m_delay = 0.0;
    bool m_stopped = false;
    std::shared_ptr<GBCloudPrintServiceManager> m_serviceManager;
    platform::Scheduler::TimerId m_pendingStart = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

using MPCPOperationPtr = std::shared_ptr<MPCPOperation>;

// The common behaviour of the single steps: the step is the sender of its call; stopping or
// destroying it drops whatever its request still brings.
class MPCPBaseOperation : public MPCPOperation, public GBCloudPrintServiceManagerDelegate
{
public:
    ~MPCPBaseOperation() override;
    void stop() override;

    void serviceManagerDidFailWithError(
        GBCloudPrintServiceManager *, const platform::ErrorPtr &error, const QVariantMap &) override;

protected:
    // The client the call goes to; the step is dismissed there when it stops.
    std::shared_ptr<GBCloudPrintServiceManager> clientForCall();
    void finish();
    void failMissingInput();

private:
    std::weak_ptr<GBCloudPrintServiceManager> m_usedManager;
};

class MPCPRetriveOperation : public MPCPBaseOperation
{
public:
    explicit MPCPRetriveOperation(GBCloudPrintObjectClass objectClass)
        : m_objectClass(std::move(objectClass))
    { }
    const std::shared_ptr<GBCloudPrintObject> &object() const { return m_object; }
    void serviceManagerDidRetriveObject(
        GBCloudPrintServiceManager *, const std::shared_ptr<GBCloudPrintObject> &object) override;

protected:
    void main() override;

private:
    GBCloudPrintObjectClass m_objectClass;
    std::shared_ptr<GBCloudPrintObject> m_object;
};

// A step about one resource.
class MPCPObjectOperation : public MPCPBaseOperation
{
public:
    explicit MPCPObjectOperation(std::shared_ptr<GBCloudPrintObject> object = nullptr)
        : m_object(std::move(object))
    { }
    const std::shared_ptr<GBCloudPrintObject> &object() const { return m_object; }
    void setObject(std::shared_ptr<GBCloudPrintObject> object) { m_object = std::move(object); }

private:
    std::shared_ptr<GBCloudPrintObject> m_object;
};

class MPCPResolveOperation : public MPCPObjectOperation
{
public:
    using MPCPObjectOperation::MPCPObjectOperation;
    void serviceManagerDidResolveObject(
        GBCloudPrintServiceManager *, const std::shared_ptr<GBCloudPrintObject> &) override;

protected:
    void main() override;
};

class MPCPCreateOperation : public MPCPObjectOperation
{
public:
    using MPCPObjectOperation::MPCPObjectOperation;
    void serviceManagerDidCreateObject(
        GBCloudPrintServiceManager *, const std::shared_ptr<GBCloudPrintObject> &) override;

protected:
    void main() override;
};

// Writes the resource as a document of its own: it is detached from its parent while the request
// is made, so its path never comes from the parent's.
class MPCPUpdateOperation : public MPCPObjectOperation
{
public:
    using MPCPObjectOperation::MPCPObjectOperation;
    void serviceManagerDidUpdateObject(
        GBCloudPrintServiceManager *, const std::shared_ptr<GBCloudPrintObject> &) override;

protected:
    void main() override;
};

class MPCPActionOperation : public MPCPBaseOperation
{
public:
    explicit MPCPActionOperation(std::shared_ptr<GBCloudPrintAction> action = nullptr)
        : m_action(std::move(action))
    { }
    const std::shared_ptr<GBCloudPrintAction> &action() const { return m_action; }
    void setAction(std::shared_ptr<GBCloudPrintAction> action) { m_action = std::move(action); }
    void serviceManagerDidPerformAction(
        GBCloudPrintServiceManager *, const std::shared_ptr<GBCloudPrintAction> &) override;

protected:
    void main() override;

private:
    std::shared_ptr<GBCloudPrintAction> m_action;
};

class MPCPUploadActionOperation : public MPCPActionOperation
{
public:
    MPCPUploadActionOperation(std::shared_ptr<GBCloudPrintAction> action, QByteArray data)
        : MPCPActionOperation(std::move(action))
        , m_data(std::move(data))
    { }
    const QByteArray &data() const { return m_data; }
    void setData(const QByteArray &data) { m_data = data; }
    // The document's position among the job's documents.
    quint64 index() const { return m_index; }
    void setIndex(quint64 index) { m_index = index; }

    void serviceManagerDidUploadDataForAction(
        GBCloudPrintServiceManager *, const std::shared_ptr<GBCloudPrintAction> &) override;
    void serviceManagerDidSendBytes(
        GBCloudPrintServiceManager *, quint64 count, const std::shared_ptr<GBCloudPrintObject> &) override;

protected:
    void main() override;

private:
    QByteArray m_data;
    quint64 m_index = 0;
};

class MPCPDownloadActionOperation : public MPCPActionOperation
{
public:
    using MPCPActionOperation::MPCPActionOperation;
    // The downloaded file, once the step finished.
    const QString &filePath() const { return m_filePath; }
    void serviceManagerDidDownloadDataForAction(
        GBCloudPrintServiceManager *, const std::shared_ptr<GBCloudPrintAction> &, const QString &filePath) override;

protected:
    void main() override;

private:
    QString m_filePath;
};
