/*
 * Gives the monitors their common state: the registration with the printer, the delegates to
 * notify and a counter of how often the monitor was chosen for this printer. A subclass loads its
 * counter with loadActiveCounter; each change goes into one map shared by the process, and the
 * whole map is then written to the property list. Once the counter reaches kMaximumActiveCount the
 * monitor is no longer active, until resetActiveCounter sets it back to zero.
 */
#include "KRCrossPromoMonitor.h"

#include "platform/PropertyList.h"
#include "platform/ReplacedFile.h"
#include "platform/Scheduler.h"
#include "platform/StandardPaths.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <optional>

namespace {

// An empty slot means the file has not been read yet; an empty map means it was read and gave
// nothing, so a failed read is not tried again.
std::optional<QVariantMap> &crossPromoCountersSlot()
{
    static std::optional<QVariantMap> counters;
    return counters;
}

QString crossPromoCacheFilePath()
{
    const QString folder = KRCrossPromoMonitorBase::storageFolderPath();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("cache.plist"));
}

} // namespace

KRCrossPromoMonitorBase::KRCrossPromoMonitorBase(const GBPrinter::Ptr &printer)
    : m_printer(printer)
    , m_context(std::make_unique<QObject>())
{
}

KRCrossPromoMonitorBase::~KRCrossPromoMonitorBase()
{
    if (m_listening && m_printer)
        m_printer->removeDelegate(this);
}

QString KRCrossPromoMonitorBase::storageFolderPath()
{
    const QString support = platform::StandardPaths::applicationSupportDirectory();
    if (support.isEmpty())
        return {};
    const QString folder = QDir(support).filePath(QStringLiteral("CrossPromo"));
    // mkpath also succeeds when the folder already exists.
    return QDir().mkpath(folder) ? folder : QString();
}

QVariantMap &KRCrossPromoMonitorBase::cachedActiveCounters()
{
    std::optional<QVariantMap> &counters = crossPromoCountersSlot();
    if (!counters) {
        const QString path = crossPromoCacheFilePath();
        std::optional<QVariant> root;
        if (!path.isEmpty()) {
            platform::ReplacedFile::removeLeftovers(path);
            root = platform::PropertyList::readFile(path);
            const QString previous = platform::ReplacedFile::previousPath(path);
            if (root && QFile::exists(previous))
                // A process ended before its last change reached the disk: it is flushed now.
                platform::ReplacedFile::settle(path);
            else if (!root)
                // The system went down before the last change reached the disk: the counters
                // before it were kept aside.
                root = platform::PropertyList::readFile(previous);
        }
        // A root that is missing or not a dictionary gives an empty map: the counters start from
        // zero, and the next save writes only what was counted since.
        counters = root && root->typeId() == QMetaType::QVariantMap ? root->toMap() : QVariantMap();
    }
    // The reference points into the shared slot and must not be kept across
    // forgetCachedActiveCounters.
    return *counters;
}

void KRCrossPromoMonitorBase::forgetCachedActiveCounters()
{
    crossPromoCountersSlot().reset();
}

QString KRCrossPromoMonitorBase::cacheKey() const
{
    // Printers without a serial number would otherwise all share one counter.
    QString printerKey = m_printer ? m_printer->serialNumber() : QString();
    if (printerKey.isEmpty() && m_printer)
        printerKey = m_printer->identifier();
    // Both parts are filled in by one arg call, so a "%2" inside a serial number is not taken for
    // a placeholder. Serial "A12" and class name "Foo" give "A12_Foo"; changing this form loses
    // the counters already stored.
    return QStringLiteral("%1_%2").arg(printerKey, monitorClassName());
}

void KRCrossPromoMonitorBase::loadActiveCounter()
{
    bool ok = false;
    const qint64 stored = cachedActiveCounters().value(cacheKey()).toLongLong(&ok);
    // A missing or non-numeric entry counts as 0, and a stored number is forced into range: 9
    // becomes 5, -2 becomes 0.
    m_activeCount = ok ? qBound<qint64>(0, stored, kMaximumActiveCount) : 0;
}

void KRCrossPromoMonitorBase::saveToCache()
{
    QVariantMap &counters = cachedActiveCounters();
    counters.insert(cacheKey(), m_activeCount);
    const QString path = crossPromoCacheFilePath();
    // Without a folder the counter still holds in the shared map, but only until the process ends.
    if (path.isEmpty())
        return;
    const QByteArray bytes = platform::PropertyList::write(counters);
    // Written aside and renamed, so a crash mid-write keeps the earlier counters; the wait for
    // the disk is left to a background thread, off the print progress screen.
    if (!bytes.isEmpty())
        platform::ReplacedFile::write(path, bytes);
}

void KRCrossPromoMonitorBase::startMonitor()
{
    // The flag keeps a second start from registering with the printer twice; the delegates are
    // told at each call all the same.
    if (m_printer && !m_listening) {
        m_printer->addDelegate(this);
        m_listening = true;
    }
    notifyWillStart();
}

void KRCrossPromoMonitorBase::stopMonitor()
{
    // Stopping a monitor that was never started is allowed and only sends the did-stop notice.
    // KRCrossPromoManager does this to each monitor it has just made.
    if (m_printer && m_listening) {
        m_printer->removeDelegate(this);
        m_listening = false;
    }
    notifyDidStop();
}

void KRCrossPromoMonitorBase::resetActiveCounter()
{
    m_activeCount = 0;
    saveToCache();
}

void KRCrossPromoMonitorBase::increaseActiveCounter()
{
    // Stops at the maximum: 4 becomes 5 and 5 stays 5.
    m_activeCount = m_activeCount <= kMaximumActiveCount - 1 ? m_activeCount + 1 : kMaximumActiveCount;
    saveToCache();
}

void KRCrossPromoMonitorBase::notifyWillStart()
{
    m_delegatesHolder.makeDelegatesPerform(&KRCrossPromoMonitorDelegate::crossPromoMonitorWillStart, this);
}

void KRCrossPromoMonitorBase::notifyDidUpdate()
{
    m_delegatesHolder.makeDelegatesPerform(&KRCrossPromoMonitorDelegate::crossPromoMonitorDidUpdate, this);
}

void KRCrossPromoMonitorBase::notifyDidStop()
{
    m_delegatesHolder.makeDelegatesPerform(&KRCrossPromoMonitorDelegate::crossPromoMonitorDidStop, this);
}

void KRCrossPromoMonitorBase::notifyDidUpdateLater()
{
    // The lambda holds a bare this, so it has to be tied to context(): that object goes away with
    // the monitor and takes the pending call with it.
    platform::Scheduler::current().schedule(std::chrono::milliseconds(0), context(), [this] { notifyDidUpdate(); });
}
