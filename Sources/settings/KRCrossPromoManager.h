#pragma once

#include "KRCrossPromoMonitor.h"
#include "KRCrossPromoViewController.h"

#include <QtCore/QList>

#include <functional>
#include <memory>

class KRCrossPromoManager;
class KRMSVCrossPromoMonitor;
class KRTonebridgeCrossPromoMonitor;
class KRVendloCrossPromoMonitor;

class KRCrossPromoManagerDataSource
{
public:
    virtual ~KRCrossPromoManagerDataSource() = default;
    // The documents of the current print.
    virtual quint64 numberOfPrintedDocumentsForCrossPromoManager(KRCrossPromoManager *manager) = 0;
};

// Chooses at most one promotion panel for a print: supplies when the printer is low on ink, print
// locations for six documents or more, else the printer-control app; each at most five times per
// printer. Main thread only.
class KRCrossPromoManager : public KRCrossPromoMonitorDelegate
{
public:
    using SelectionHandler = std::function<void(KRCrossPromoManager *, const KRCrossPromoViewControllerPtr &)>;
    static constexpr quint64 kPrintLocationsDocumentCount = 6;

    KRCrossPromoManager(const GBPrinter::Ptr &printer, SelectionHandler handler);
    ~KRCrossPromoManager() override;
    KRCrossPromoManager(const KRCrossPromoManager &) = delete;
    KRCrossPromoManager &operator=(const KRCrossPromoManager &) = delete;

    // Null without a handler.
    static std::unique_ptr<KRCrossPromoManager> create(const GBPrinter::Ptr &printer, SelectionHandler handler);

    // Not owned.
    void setDataSource(KRCrossPromoManagerDataSource *dataSource) { m_dataSource = dataSource; }
    // Starts the monitors that fit the printer afresh; the handler hears the chosen panel, if any.
    void selectCrossPromo();
    // Stops and drops the monitors.
    void stopPromoSelection();

    GBPrinter::Ptr printer() const { return m_printer; }
    // The monitors of the current selection (null outside one).
    std::shared_ptr<KRVendloCrossPromoMonitor> vendloMonitor() const { return m_vendloMonitor; }
    std::shared_ptr<KRMSVCrossPromoMonitor> msvMonitor() const { return m_msvMonitor; }
    std::shared_ptr<KRTonebridgeCrossPromoMonitor> tonebridgeMonitor() const { return m_tonebridgeMonitor; }

    void crossPromoMonitorDidUpdate(KRCrossPromoMonitor *monitor) override;

private:
    void reset();
    void makeMonitors();
    quint64 numberOfDocuments();
    KRCrossPromoMonitorPtr selectCrossPromoMonitor();

    GBPrinter::Ptr m_printer;
    SelectionHandler m_selectionHandler;
    KRCrossPromoManagerDataSource *m_dataSource = nullptr;
    std::shared_ptr<KRVendloCrossPromoMonitor> m_vendloMonitor;
    std::shared_ptr<KRMSVCrossPromoMonitor> m_msvMonitor;
    std::shared_ptr<KRTonebridgeCrossPromoMonitor> m_tonebridgeMonitor;
    QList<KRCrossPromoMonitorPtr> m_crossPromoMonitors;
    QList<KRCrossPromoMonitor *> m_updatedMonitors;
    qsizetype m_numberOfActiveMonitors = 0;
};
