/*
 * Runs one promotion round for each call of selectCrossPromo: it builds fresh monitors, starts
 * those that fit the printer and waits in crossPromoMonitorDidUpdate until each started one has
 * reported. The last report settles the round: one monitor is chosen, its counter goes up and the
 * handler gets its panel; when nothing is chosen the handler stays silent.
 * m_numberOfActiveMonitors holds the number of reports awaited, and zero means that no round is
 * open.
 */
#include "KRCrossPromoManager.h"

#include "GBPrinterKinds.h"
#include "KRMSVCrossPromoMonitor.h"
#include "KRTonebridgeCrossPromoMonitor.h"
#include "KRVendloCrossPromoMonitor.h"

KRCrossPromoManager::KRCrossPromoManager(const GBPrinter::Ptr &printer, SelectionHandler handler)
    : m_printer(printer)
    , m_selectionHandler(std::move(handler))
{
}

KRCrossPromoManager::~KRCrossPromoManager()
{
    reset();
}

std::unique_ptr<KRCrossPromoManager> KRCrossPromoManager::create(const GBPrinter::Ptr &printer, SelectionHandler handler)
{
    if (!handler)
        return nullptr;
    return std::make_unique<KRCrossPromoManager>(printer, std::move(handler));
}

void KRCrossPromoManager::stopPromoSelection()
{
    reset();
}

void KRCrossPromoManager::reset()
{
    // These are bare pointers to the monitors released below, so they must not outlive them.
    m_updatedMonitors.clear();
    for (const KRCrossPromoMonitorPtr &monitor : std::as_const(m_crossPromoMonitors)) {
        monitor->stopMonitor();
        monitor->removeDelegate(this);
    }
    m_crossPromoMonitors.clear();
    m_vendloMonitor.reset();
    m_msvMonitor.reset();
    m_tonebridgeMonitor.reset();
    m_numberOfActiveMonitors = 0;
}

void KRCrossPromoManager::makeMonitors()
{
    m_vendloMonitor = std::make_shared<KRVendloCrossPromoMonitor>(m_printer);
    m_msvMonitor = std::make_shared<KRMSVCrossPromoMonitor>(m_printer);
    m_tonebridgeMonitor = std::make_shared<KRTonebridgeCrossPromoMonitor>(m_printer);
    m_crossPromoMonitors = {m_vendloMonitor, m_msvMonitor, m_tonebridgeMonitor};
    for (const KRCrossPromoMonitorPtr &monitor : std::as_const(m_crossPromoMonitors)) {
        monitor->addDelegate(this);
        monitor->stopMonitor();
    }
}

quint64 KRCrossPromoManager::numberOfDocuments()
{
    // Without a data source the print counts as zero documents, which keeps a Wi-Fi printer below
    // the threshold for m_msvMonitor.
    return m_dataSource ? m_dataSource->numberOfPrintedDocumentsForCrossPromoManager(this) : 0;
}

void KRCrossPromoManager::selectCrossPromo()
{
    reset();
    makeMonitors();
    QList<KRCrossPromoMonitorPtr> toStart;
    if (m_printer && GBPrinterKinds::isWiFiPrinter(*m_printer)) {
        toStart << m_vendloMonitor;
        // With 5 documents a Wi-Fi printer waits for two reports, with 6 for three.
        if (numberOfDocuments() >= kPrintLocationsDocumentCount)
            toStart << m_msvMonitor;
        toStart << m_tonebridgeMonitor;
    } else {
        // Started for any printer that is not on Wi-Fi, but selectCrossPromoMonitor accepts it
        // only for a cloud printer.
        toStart << m_msvMonitor;
    }
    // Set before the first start: while it is zero, a report sent from inside startMonitor would
    // be dropped and the round could not complete.
    m_numberOfActiveMonitors = toStart.size();
    for (const KRCrossPromoMonitorPtr &monitor : std::as_const(toStart))
        monitor->startMonitor();
    // The panel is chosen and shown once the monitors report, while the job starts: its picture
    // is decoded meanwhile off the interface thread. Spent monitors are never chosen.
    for (const KRCrossPromoMonitorPtr &monitor : std::as_const(toStart))
        if (monitor->isActive())
            KRCrossPromoViewController::prepareBackgroundImageForMonitor(monitor);
}

void KRCrossPromoManager::crossPromoMonitorDidUpdate(KRCrossPromoMonitor *monitor)
{
    // A monitor that reports again before the others is counted once.
    if (m_numberOfActiveMonitors == 0 || m_updatedMonitors.contains(monitor))
        return;
    m_updatedMonitors << monitor;
    if (m_updatedMonitors.size() < m_numberOfActiveMonitors)
        return;
    if (monitor == m_vendloMonitor.get() && !m_vendloMonitor->hasLowInkLevels())
        m_vendloMonitor->resetActiveCounter();
    // Closes the round before the handler runs, so later reports cannot call it a second time.
    m_numberOfActiveMonitors = 0;
    const KRCrossPromoMonitorPtr chosen = selectCrossPromoMonitor();
    if (!chosen)
        return;
    chosen->increaseActiveCounter();
    // Null when no registered panel fits the monitor and the device; the handler then receives the
    // null pointer, and the choice has already been counted.
    const KRCrossPromoViewControllerPtr panel = KRCrossPromoViewController::controllerForMonitor(chosen);
    if (m_selectionHandler)
        m_selectionHandler(this, panel);
}

KRCrossPromoMonitorPtr KRCrossPromoManager::selectCrossPromoMonitor()
{
    if (!m_printer)
        return nullptr;
    if (GBPrinterKinds::isWiFiPrinter(*m_printer)) {
        if (m_vendloMonitor->isActive()
            && (m_vendloMonitor->hasLowInkLevels() || m_vendloMonitor->hasMissingCartridge()))
            return m_vendloMonitor;
        // The number is asked for again here, so the data source must stay valid until the last
        // report.
        if (numberOfDocuments() >= kPrintLocationsDocumentCount && m_msvMonitor->isActive())
            return m_msvMonitor;
        if (m_tonebridgeMonitor->isActive())
            return m_tonebridgeMonitor;
        return nullptr;
    }
    if (GBPrinterKinds::isCloudPrintPrinter(*m_printer))
        return m_msvMonitor->isActive() ? m_msvMonitor : nullptr;
    return nullptr;
}
