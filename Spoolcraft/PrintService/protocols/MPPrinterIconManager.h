#pragma once

#include "MPPrinterIconProviderOperation.h"
#include "MPPrinterIconRetriever.h"

#include <QtCore/QMap>
#include <QtGui/QImage>

#include <memory>

class MPPrinterIconManager;

enum MPPrinterIconSize : int {
    MPPrinterIconSizeNormal = 0,
    MPPrinterIconSizeSmall = 1,
};

// Told on the main thread when an icon arrives or cannot be had; both optional.
class MPPrinterIconManagerDelegate
{
public:
    virtual ~MPPrinterIconManagerDelegate() = default;
    virtual void printerIconManagerDidObtainIcon(
        MPPrinterIconManager *, const QImage &, int, const MPPrinterIconPrinterPtr &)
    { }
    virtual void printerIconManagerFailedObtainIconWithSize(
        MPPrinterIconManager *, int, const MPPrinterIconPrinterPtr &)
    { }
};

// Answers at once with the best picture it has and fetches missing icons in the background: one
// fetch per printer model and size, at most ten at once, none again for ten seconds after a
// failure. Downloaded icons live in "PrinterIcons" of the temporary folder. Main thread only.
class MPPrinterIconManager
{
public:
    static constexpr int MaxConcurrentOperations = 10;
    static constexpr double FailureHoldOffSeconds = 10.0;

    MPPrinterIconManager();
    ~MPPrinterIconManager();
    MPPrinterIconManager(const MPPrinterIconManager &) = delete;
    MPPrinterIconManager &operator=(const MPPrinterIconManager &) = delete;

    static MPPrinterIconManager &sharedPrinterIconManager();

    QImage iconForPrinter(const MPPrinterIconPrinterPtr &printer, int size, MPPrinterIconManagerDelegate *delegate);
    void obtainIconForPrinter(const MPPrinterIconPrinterPtr &printer, int size, MPPrinterIconManagerDelegate *delegate);
    bool isIconWithSizeLoadedForPrinter(int size, const MPPrinterIconPrinterPtr &printer) const;
    void cancelForDelegate(MPPrinterIconManagerDelegate *delegate);
    void cancelLoadingIconWithSize(int size, MPPrinterIconManagerDelegate *delegate);

    QImage defaultIconForPrinter(const MPPrinterIconPrinterPtr &printer, int size) const;
    static QImage unknownPrinterIcon();
    static QString iconKeyforPrinter(const MPPrinterIconPrinterPtr &printer);

    // The fetches under way (started or waiting for a place), oldest first.
    QList<std::shared_ptr<MPPrinterIconProviderOperation>> operations() const { return m_operations; }

    void postInMainThreadDidLoadOperation(const std::shared_ptr<MPPrinterIconProviderOperation> &operation);

private:
    struct IconState
    {
        QString path;
        std::shared_ptr<MPPrinterIconProviderOperation> operation;
        std::optional<double> failedAt;
    };
    double now() const;
    void cancelLoadingOperations(const QList<std::shared_ptr<MPPrinterIconProviderOperation>> &operations,
        MPPrinterIconManagerDelegate *delegate);
    void startWaitingOperations();
    void removeOperation(const std::shared_ptr<MPPrinterIconProviderOperation> &operation);
    QString keyForOperation(const MPPrinterIconProviderOperation &operation) const;

    QMap<quint32, QMap<QString, IconState>> m_printerIcons;
    QList<std::shared_ptr<MPPrinterIconProviderOperation>> m_operations;
    QList<std::shared_ptr<MPPrinterIconProviderOperation>> m_running;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
