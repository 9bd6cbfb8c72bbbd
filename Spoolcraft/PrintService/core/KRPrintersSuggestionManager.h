#pragma once

#include "GBPrinterKinds.h"
#include "GBPrintersManager.h"
#include "KRFavoritesPrintersManagerBrowsingHandler.h"
#include "KRPrintersListComparator.h"
#include "KRPrintersManagerPrintersList.h"

#include "platform/Scheduler.h"

class KRFavoritesPrinterManager;

// Picks a printer for the user while none is chosen: favourites for up to 5 s, then Wi-Fi printers
// (checks at 3 s and 5 s, the last at 8 s), then cloud printers and print locations near the user.
// The first ready printer a phase finds is suggested and the run ends. Main thread only.
class KRPrintersSuggestionManager : public KRPrintersSuggestionManagerBase,
                                    public GBPrintersManagerDelegate,
                                    public KRPrintersManagerDelegateFavoritesAddition,
                                    public KRPrintersManagerDelegateMSRAddition
{
public:
    enum State { StateIdle = 0, StatePrefered = 1, StateWiFi = 2, StateRemote = 3 };
    // Orders the print locations by the near search's results; registered by the print-location
    // subsystem. Without one they keep the printers manager's order.
    using ComparatorFactory = std::function<KRPrintersListComparator::Ptr()>;
    static void setMSVPrintersListComparatorFactory(ComparatorFactory factory);

    // The shared favourites manager when none is given.
    explicit KRPrintersSuggestionManager(
        GBPrintersManager *printersManager, KRFavoritesPrinterManager *favoritesPrintersManager = nullptr);
    ~KRPrintersSuggestionManager() override;
    KRPrintersSuggestionManager(const KRPrintersSuggestionManager &) = delete;
    KRPrintersSuggestionManager &operator=(const KRPrintersSuggestionManager &) = delete;

    void start();
    void stop() { stopAndNotify(true); }
    void invalidate() override;
    bool isValid() const { return m_printersManager != nullptr; }
    bool isStarted() const override { return m_started; }
    int state() const { return m_state; }
    void setDelegate(KRPrintersSuggestionManagerDelegate *delegate) override { m_delegate = delegate; }
    GBPrintersManager *printersManager() const { return m_printersManager; }
    // The shared one is looked up on first use: the shared printers manager makes its suggestion
    // manager while it is itself being made.
    KRFavoritesPrinterManager *favoritesPrintersManager() const;

    void discoveryPrefered();
    void finishPreferedDiscovery();
    void discoveryWiFi();
    void discoveryWiFiCheckpoint();
    void finishWiFiDiscovery();
    void discoveryRemote();
    void finishCloudDiscovery();
    void finishMSVDiscovery();
    void stopAndNotify(bool notify);
    void suggestPrinter(const GBPrinter::Ptr &printer);
    GBPrinter::Ptr suggestPrinterFromPrintersList(const KRPrintersListPtr &list);

    KRPrintersListPtr favoritesPrintersList() const;
    KRPrintersListPtr WiFiPrintersList() const;
    KRPrintersListPtr cloudPrintersList() const;
    KRPrintersListPtr MSVPrintersList() const;

    void printersManagerDidStart(GBPrintersManager *) override;
    void printersManagerDidStop(GBPrintersManager *) override;
    void printersManagerCurrentPrinterDidChange(
        GBPrintersManager *, const GBPrinter::Ptr &, const GBPrinter::Ptr &, qint32 reason) override;
    void printersManagerPrinterAvailabilityDidChange(
        GBPrintersManager *, const GBPrinter::Ptr &printer, qint32) override;
    void printersManagerDidFinishResolvingFavoriteServices(GBPrintersManager *) override;
    void printersManagerDidStopSearchingForWhitelistedOrvioers(GBPrintersManager *) override;
    void printersManagerDidStopSearchingForMSRServices(GBPrintersManager *) override;
    void printersManagerFailedToSearchForMSRServicesWithError(GBPrintersManager *, const platform::ErrorPtr &) override;

private:
    void after(std::chrono::milliseconds delay, void (KRPrintersSuggestionManager::*step)());
    void cancelPendingSteps();

    bool m_started = false;
    int m_state = StateIdle;
    GBPrintersManager *m_printersManager;
    mutable KRFavoritesPrinterManager *m_favoritesPrintersManager;
    bool m_usesSharedFavorites;
    KRPrintersSuggestionManagerDelegate *m_delegate = nullptr;
    QList<platform::Scheduler::TimerId> m_pendingSteps;
};
