#pragma once

#include "Sources/ui/KRViewController.h"

#include <memory>

class GBPrintersManager;

// The screen on which the user chooses the current printer: the all-printers list and the
// print-locations list behind two segments. It closes itself once the user has picked a printer.
class KRPrintersViewController : public KRViewController
{
    Q_OBJECT

public:
    // The tablet sheet on a tablet, the phone screen elsewhere.
    static std::shared_ptr<KRPrintersViewController> printersViewController();
    // Forgets the favourite printers and the printer search history.
    static void resetData();

    // The shared printers manager when none is given.
    explicit KRPrintersViewController(GBPrintersManager *printersManager = nullptr);
    ~KRPrintersViewController() override;

    GBPrintersManager *printersManager() const { return m_printersManager; }

protected:
    // Starts gathering the words printers can be found by; stopped when the screen goes.
    void startSearchCriteria();

private:
    GBPrintersManager *m_printersManager = nullptr;
    bool m_searchCriteriaStarted = false;
};
