#pragma once

#include "GBPrintersManager.h"

#include "platform/Scheduler.h"

class KRFavoritesPrinterManager;

// Told about the favourites on the main thread; every method is optional.
class KRFavoritesPrinterManagerDelegate
{
public:
    virtual ~KRFavoritesPrinterManagerDelegate() = default;
    virtual void favoritesPrinterManagerDidStart(KRFavoritesPrinterManager *) { }
    virtual void favoritesPrinterManagerDidStop(KRFavoritesPrinterManager *) { }
    virtual void favoritesPrinterManagerDidAddPrinter(KRFavoritesPrinterManager *, const GBPrinter::Ptr &) { }
    virtual void favoritesPrinterManagerDidRemovePrinter(KRFavoritesPrinterManager *, const GBPrinter::Ptr &) { }
    virtual void favoritesPrinterManagerDidUpdatePrinter(KRFavoritesPrinterManager *, const GBPrinter::Ptr &) { }
};

// The user's favourite printers and the last used printer, kept as keyed archives in the user
// defaults. Archived favourites are copies without services; a live printer of the printers
// manager equal to one takes its place, keeping its saved state. Main thread only.
class KRFavoritesPrinterManager : public GBPrinterDelegate, public GBPrintersManagerDelegate
{
public:
    static inline const QString FavoritesPrinterKey = QStringLiteral("FavoritesPrinter");
    static inline const QString LastUsedPrinterKey = QStringLiteral("LastUsedPrinter");
    // Where an earlier version kept its current printer.
    static inline const QString CurrentPrinterDataKey = QStringLiteral("CurrentPrinterData");

    // Bound to the shared printers manager.
    static KRFavoritesPrinterManager &sharedFavoritesPrinterManager();
    // Drops an earlier version's current printer; its services stay in the favourite print
    // services store only when it is a favourite. Nothing when there is none.
    static void migrateCurrentPrinterData();

    explicit KRFavoritesPrinterManager(GBPrintersManager *printersManager);
    ~KRFavoritesPrinterManager() override;
    KRFavoritesPrinterManager(const KRFavoritesPrinterManager &) = delete;
    KRFavoritesPrinterManager &operator=(const KRFavoritesPrinterManager &) = delete;

    void start();
    void stop();
    bool isStarted() const { return m_started; }
    GBPrintersManager *printersManager() const { return m_printersManager; }

    // In no particular order; empty while stopped.
    QList<GBPrinter::Ptr> printers() const;
    bool isLastUsedPrinter(const GBPrinter::Ptr &printer);
    GBPrinter::Ptr lastUsedPrinter();
    void setLastUsedPrinter(const GBPrinter::Ptr &printer) { m_lastUsedPrinter = printer; }

    void addPrinter(const GBPrinter::Ptr &printer);
    void removePrinter(const GBPrinter::Ptr &printer);
    void removeAllPrinters();

    void addDelegate(KRFavoritesPrinterManagerDelegate *delegate) { m_delegatesHolder.addDelegate(delegate); }
    void removeDelegate(KRFavoritesPrinterManagerDelegate *delegate) { m_delegatesHolder.removeDelegate(delegate); }

    void setupPrinters();
    GBPrinter::Ptr printerEqualToPrinter(const GBPrinter::Ptr &printer) const;
    void synchronize();
    void synchronizeLastUsedPrinter();
    // One write at the end of this turn of the run loop, however many changes it holds.
    void performPostponedSynchronization();
    void cancelPostponedSynchronization();

    void printerJobDidStart(GBPrinter *printer, GBPrintJob *job) override;
    void printerJobDidComplete(GBPrinter *printer, GBPrintJob *job) override;
    void printersManagerPrinterAvailabilityDidChange(
        GBPrintersManager *, const GBPrinter::Ptr &printer, qint32 code) override;
    void printersManagerCurrentPrinterDidChange(
        GBPrintersManager *, const GBPrinter::Ptr &printer, const GBPrinter::Ptr &oldPrinter, qint32) override;
    void printersManagerDidStop(GBPrintersManager *) override;

private:
    void notifyDidStart();
    void notifyDidStop();
    void notifyDidAddPrinter(const GBPrinter::Ptr &printer);
    void notifyDidRemovePrinter(const GBPrinter::Ptr &printer);
    void notifyDidUpdatePrinter(const GBPrinter::Ptr &printer);
    qsizetype indexOfFavorite(const GBPrinter::Ptr &printer) const;
    GBPrinter::Ptr sharedPrinter(GBPrinter *printer) const;

    bool m_started = false;
    std::optional<QList<GBPrinter::Ptr>> m_mutablePrinters;
    GBDelegateMultiplexer<KRFavoritesPrinterManagerDelegate> m_delegatesHolder;
    GBPrintersManager *m_printersManager;
    GBPrinter::Ptr m_lastUsedPrinter;
    platform::Scheduler::TimerId m_postponedSynchronization = 0;
};
