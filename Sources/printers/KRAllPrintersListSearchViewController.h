#pragma once

#include "KRPrintersListSearchViewController.h"

// The all-printers list's search: no search beyond the list. While printers match, only they are
// shown; with no match a single disabled row says so.
class KRAllPrintersListSearchViewController : public KRPrintersListSearchViewController
{
    Q_OBJECT

public:
    using KRPrintersListSearchViewController::KRPrintersListSearchViewController;

    bool isRefreshSectionEnabled() const { return m_refreshSectionEnabled; }

    QString stringForInactiveState() const override { return QString(); }

    void viewDidLoad() override;
    void searchBarTextDidChange(KRSearchBar *searchBar, const QString &text) override;
    void objectsListDidInsertObjects(
        PrintersList *list, const QList<GBPrinter::Ptr> &objects, const platform::IndexSet &indexes) override;
    void objectsListDidRemoveObjects(
        PrintersList *list, const QList<GBPrinter::Ptr> &objects, const platform::IndexSet &indexes) override;
    void objectsListDidChange(PrintersList *list) override;

protected:
    void didPresent() override;

private:
    // The row is shown, disabled, exactly while nothing matches.
    void followResults();

    bool m_refreshSectionEnabled = true;
};
