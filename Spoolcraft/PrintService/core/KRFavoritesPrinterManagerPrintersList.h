#pragma once

#include "KRFavoritesPrinterManager.h"

#include "foundation/KRObjectsListBase.h"

// The favourite printers as an objects list, in the favourites manager's order, following the
// manager while monitoring. Main thread only.
class KRFavoritesPrinterManagerPrintersList : public KRObjectsListBase<GBPrinter::Ptr>,
                                              public KRFavoritesPrinterManagerDelegate
{
public:
    // The shared favourites manager when none is given.
    explicit KRFavoritesPrinterManagerPrintersList(KRFavoritesPrinterManager *favoritesPrinterManager = nullptr);
    ~KRFavoritesPrinterManagerPrintersList() override;

    KRFavoritesPrinterManager *favoritesPrinterManager() const { return m_favoritesPrinterManager; }
    void removePrinter(const GBPrinter::Ptr &printer);

    bool rebuildList() override;
    bool startMonitoring() override;
    bool stopMonitoring() override;

    void favoritesPrinterManagerDidStart(KRFavoritesPrinterManager *) override { refresh(); }
    void favoritesPrinterManagerDidStop(KRFavoritesPrinterManager *) override { refresh(); }
    void favoritesPrinterManagerDidAddPrinter(KRFavoritesPrinterManager *, const GBPrinter::Ptr &printer) override;
    void favoritesPrinterManagerDidRemovePrinter(KRFavoritesPrinterManager *, const GBPrinter::Ptr &printer) override;
    void favoritesPrinterManagerDidUpdatePrinter(KRFavoritesPrinterManager *, const GBPrinter::Ptr &printer) override;

private:
    KRFavoritesPrinterManager *m_favoritesPrinterManager;
};
