/*
 * Keeps a two-level table, by size and then by printer key, whose entries hold one of three
 * things: a file path, a fetch under way or a failure time. A request looks there first, then
 * joins a fetch or queues a new one, and queued fetches start as places come free. The end of a
 * fetch is posted to the main loop, where the entry is rewritten and the waiting delegates are
 * told. Inner tables are copied, changed and put back, so an edit that is not inserted again is
 * lost.
 */
#include "MPPrinterIconManager.h"

#include "platform/NamedImageCache.h"
#include "platform/RunLoop.h"
#include "platform/Scheduler.h"

MPPrinterIconManager::MPPrinterIconManager()
{
    // Called for its side effect: the first call creates the icons folder, so it exists before a
    // download opens a file there.
    MPPrinterIconProviderOperation::pathToIconsFolder();
}

MPPrinterIconManager::~MPPrinterIconManager()
{
    *m_alive = false;
    for (const auto &operation : m_operations) {
        // The completion is cleared first, because cancel() ends the operation and would otherwise
        // post a call back to this manager.
        operation->setCompletion(nullptr);
        operation->cancel();
    }
}

MPPrinterIconManager &MPPrinterIconManager::sharedPrinterIconManager()
{
    // Allocated and never deleted, so its destructor does not run at program exit, when things it
    // uses may already be gone.
    static MPPrinterIconManager *manager = new MPPrinterIconManager;
    return *manager;
}

double MPPrinterIconManager::now() const
{
    return platform::Scheduler::current().now().toMSecsSinceEpoch() / 1000.0;
}

QString MPPrinterIconManager::iconKeyforPrinter(const MPPrinterIconPrinterPtr &printer)
{
    if (!printer)
        return {};
    // Printers of one model share an entry, so two of them asking for the same size cause one
    // fetch; print-location printers are told apart by name. With an empty result nothing is
    // looked up or fetched.
    return printer->isMSVPrinter() ? printer->name() : printer->makeAndModelName();
}

QImage MPPrinterIconManager::defaultIconForPrinter(const MPPrinterIconPrinterPtr &printer, int) const
{
    return platform::NamedImageCache::imageNamed(
        printer && printer->isMSRPrinter() ? QStringLiteral("MSRPlaceholder") : QStringLiteral("GenericPrinterIcon"));
}

QImage MPPrinterIconManager::unknownPrinterIcon()
{
    return platform::NamedImageCache::imageNamed(QStringLiteral("no-printer-image"));
}

QImage MPPrinterIconManager::iconForPrinter(
    const MPPrinterIconPrinterPtr &printer, int size, MPPrinterIconManagerDelegate *delegate)
{
    const QString key = iconKeyforPrinter(printer);
    const auto table = m_printerIcons.value(quint32(size));
    const auto state = table.constFind(key);
    if (!key.isEmpty() && state != table.constEnd() && !state->path.isEmpty()) {
        // A cached file that has gone shows the default picture; it is not fetched again.
        const QImage image(state->path);
        return image.isNull() ? defaultIconForPrinter(printer, size) : image;
    }
    obtainIconForPrinter(printer, size, delegate);
    return defaultIconForPrinter(printer, size);
}

void MPPrinterIconManager::obtainIconForPrinter(
    const MPPrinterIconPrinterPtr &printer, int size, MPPrinterIconManagerDelegate *delegate)
{
    const QString key = iconKeyforPrinter(printer);
    if (key.isEmpty())
        return;
    const auto table = m_printerIcons.value(quint32(size));
    const auto state = table.constFind(key);
    if (state != table.constEnd()) {
        // The hold-off includes its limit: after a failure at 100.0, a request at 110.0 is refused
        // at once, while one at 110.5 falls through to a new fetch that overwrites the entry.
        if (state->failedAt) {
            if (now() - *state->failedAt <= FailureHoldOffSeconds) {
                if (delegate)
                    delegate->printerIconManagerFailedObtainIconWithSize(this, size, printer);
                return;
            }
        } else if (state->operation) {
            state->operation->addDelegate(delegate);
            return;
        } else if (!state->path.isEmpty()) {
            return;
        }
    }
    auto operation = std::make_shared<MPPrinterIconProviderOperation>(printer, size);
    operation->addDelegate(delegate);
    std::weak_ptr<bool> alive = m_alive;
    std::weak_ptr<MPPrinterIconProviderOperation> weakOperation = operation;
    // If the manager or the operation is gone when the posted call runs, the call does nothing.
    // Posting also matters because an operation may end inside main(), while
    // startWaitingOperations() is still walking m_operations, and removing it there would upset
    // the walk.
    operation->setCompletion([this, alive, weakOperation](MPPrinterIconProviderOperation *) {
        platform::RunLoop::main()->perform([this, alive, weakOperation] {
            const auto op = weakOperation.lock();
            if (alive.lock() && op)
                postInMainThreadDidLoadOperation(op);
        });
    });
    IconState fetching;
    fetching.operation = operation;
    auto copy = table;
    copy.insert(key, fetching);
    m_printerIcons.insert(quint32(size), copy);
    m_operations << operation;
    startWaitingOperations();
}

void MPPrinterIconManager::startWaitingOperations()
{
    // Running operations stay in m_operations until they are removed, so they have to be skipped
    // here. With twelve queued, ten start and the last two wait until one is removed and this
    // method is called again.
    for (const auto &operation : m_operations) {
        if (m_running.size() >= MaxConcurrentOperations)
            return;
        if (m_running.contains(operation) || operation->isFinished())
            continue;
        m_running << operation;
        operation->main();
    }
}

void MPPrinterIconManager::removeOperation(const std::shared_ptr<MPPrinterIconProviderOperation> &operation)
{
    m_operations.removeAll(operation);
    m_running.removeAll(operation);
}

QString MPPrinterIconManager::keyForOperation(const MPPrinterIconProviderOperation &operation) const
{
    return iconKeyforPrinter(operation.printer());
}

bool MPPrinterIconManager::isIconWithSizeLoadedForPrinter(int size, const MPPrinterIconPrinterPtr &printer) const
{
    const auto table = m_printerIcons.value(quint32(size));
    const auto state = table.constFind(iconKeyforPrinter(printer));
    return state != table.constEnd() && !state->path.isEmpty();
}

void MPPrinterIconManager::postInMainThreadDidLoadOperation(
    const std::shared_ptr<MPPrinterIconProviderOperation> &operation)
{
    const QString key = keyForOperation(*operation);
    const int size = operation->iconSize();
    // Done before the check below, so the place is given up even when the result is ignored.
    removeOperation(operation);
    auto table = m_printerIcons.value(quint32(size));
    const auto state = table.constFind(key);
    // The entry may have been dropped by a cancellation or taken over by a newer fetch for the
    // same key; a stale result must not overwrite it.
    if (state != table.constEnd() && state->operation == operation) {
        // The file is decoded, not just looked for. An operation can finish uncancelled without
        // saving a picture, for example after a 404, and that counts as a failure unless an older
        // file of that name loads.
        const QImage image = operation->isCancelled() ? QImage() : QImage(operation->iconFilePath());
        IconState next;
        if (!image.isNull())
            next.path = operation->iconFilePath();
        else
            next.failedAt = now();
        table.insert(key, next);
        // Stored before the delegates are told, so one that asks again from its callback sees the
        // new state and not the ended operation.
        m_printerIcons.insert(quint32(size), table);
        const MPPrinterIconPrinterPtr printer = operation->printer();
        for (MPPrinterIconManagerDelegate *delegate : operation->delegates()) {
            if (!image.isNull())
                delegate->printerIconManagerDidObtainIcon(this, image, size, printer);
            else
                delegate->printerIconManagerFailedObtainIconWithSize(this, size, printer);
        }
    }
    startWaitingOperations();
}

void MPPrinterIconManager::cancelLoadingOperations(
    const QList<std::shared_ptr<MPPrinterIconProviderOperation>> &operations, MPPrinterIconManagerDelegate *delegate)
{
    for (const auto &operation : operations) {
        operation->removeDelegate(delegate);
        // Other waiting delegates keep the fetch going. An operation that was already cancelled by
        // its own failure is left to its posted end call, which records the failure time.
        if (!operation->delegates().isEmpty() || operation->isCancelled())
            continue;
        operation->setCompletion(nullptr);
        operation->cancel();
        removeOperation(operation);
        const int size = operation->iconSize();
        auto table = m_printerIcons.value(quint32(size));
        const QString key = keyForOperation(*operation);
        if (table.value(key).operation == operation) {
            // The entry is removed, not marked as failed, so the next request can fetch at once
            // without the hold-off.
            table.remove(key);
            m_printerIcons.insert(quint32(size), table);
        }
    }
    startWaitingOperations();
}

void MPPrinterIconManager::cancelForDelegate(MPPrinterIconManagerDelegate *delegate)
{
    // A copy: cancelling removes operations from the list it walks.
    const QList<std::shared_ptr<MPPrinterIconProviderOperation>> operations = m_operations;
    cancelLoadingOperations(operations, delegate);
}

void MPPrinterIconManager::cancelLoadingIconWithSize(int size, MPPrinterIconManagerDelegate *delegate)
{
    QList<std::shared_ptr<MPPrinterIconProviderOperation>> chosen;
    // Collected into a separate list first, because cancelling removes operations from
    // m_operations.
    for (const auto &operation : m_operations)
        if (operation->iconSize() == size)
            chosen << operation;
    cancelLoadingOperations(chosen, delegate);
}
