#pragma once

#include "GBPrinter.h"
#include "foundation/GBDelegateMultiplexer.h"

#include <QtCore/QObject>
#include <QtCore/QVariantMap>

#include <memory>

class KRCrossPromoMonitor;

class KRCrossPromoMonitorDelegate
{
public:
    virtual ~KRCrossPromoMonitorDelegate() = default;
    virtual void crossPromoMonitorWillStart(KRCrossPromoMonitor *) { }
    virtual void crossPromoMonitorDidUpdate(KRCrossPromoMonitor *) { }
    virtual void crossPromoMonitorDidStop(KRCrossPromoMonitor *) { }
};

// Watches what one kind of promotion needs and counts how often it was chosen for a printer.
class KRCrossPromoMonitor
{
public:
    virtual ~KRCrossPromoMonitor() = default;
    // The class name: the key of its counters and of its panel.
    virtual QString monitorClassName() const = 0;
    virtual void startMonitor() = 0;
    virtual void stopMonitor() = 0;
    virtual void addDelegate(KRCrossPromoMonitorDelegate *delegate) = 0;
    virtual void removeDelegate(KRCrossPromoMonitorDelegate *delegate) = 0;
    virtual void resetActiveCounter() = 0;
    virtual void increaseActiveCounter() = 0;
    virtual GBPrinter::Ptr printer() const = 0;
    virtual bool isActive() const = 0;
};

using KRCrossPromoMonitorPtr = std::shared_ptr<KRCrossPromoMonitor>;

// The shared part of the monitors: the printer, the listeners and the counter kept in
// "CrossPromo/cache.plist" of the application data folder.
class KRCrossPromoMonitorBase : public KRCrossPromoMonitor, public GBPrinterDelegate
{
public:
    static constexpr qint64 kMaximumActiveCount = 5;

    explicit KRCrossPromoMonitorBase(const GBPrinter::Ptr &printer);
    ~KRCrossPromoMonitorBase() override;

    // The counter folder, made when missing; empty when it can be neither found nor made.
    static QString storageFolderPath();
    // Read once per process and shared by every monitor class.
    static QVariantMap &cachedActiveCounters();
    // Reads the file again on the next use (tests, after changing the folder).
    static void forgetCachedActiveCounters();

    // The printer's serial number (its identifier when it has none) and the class name.
    QString cacheKey() const;
    qint64 activeCount() const { return m_activeCount; }

    void startMonitor() override;
    void stopMonitor() override;
    void addDelegate(KRCrossPromoMonitorDelegate *delegate) override { m_delegatesHolder.addDelegate(delegate); }
    void removeDelegate(KRCrossPromoMonitorDelegate *delegate) override
    {
        m_delegatesHolder.removeDelegate(delegate);
    }
    void resetActiveCounter() override;
    void increaseActiveCounter() override;
    GBPrinter::Ptr printer() const override { return m_printer; }
    bool isActive() const override { return m_activeCount < kMaximumActiveCount; }

protected:
    // Reads the counter; called by the subclasses once their class name is known.
    void loadActiveCounter();
    void saveToCache();
    void notifyWillStart();
    void notifyDidUpdate();
    void notifyDidStop();
    // Reports an update on the next turn of the main loop (through the scheduler).
    void notifyDidUpdateLater();
    // Dies with the monitor, so nothing scheduled outlives it.
    QObject *context() const { return m_context.get(); }

private:
    GBPrinter::Ptr m_printer;
    GBDelegateMultiplexer<KRCrossPromoMonitorDelegate> m_delegatesHolder;
    std::unique_ptr<QObject> m_context;
    qint64 m_activeCount = 0;
    bool m_listening = false;
};
