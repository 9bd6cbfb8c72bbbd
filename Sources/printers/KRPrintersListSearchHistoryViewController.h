/*
 * Declares a table screen that is its own data source and delegate and listens to one filtered
 * printers list per history text. Its owner passes in the full printers list, sets a delegate to
 * hear of taps, choices and scrolling, and has to run the appearance methods in order, because the
 * counts are followed only while the screen is visible. m_searchHistory gives the order of the
 * rows and m_printersLists their counts, so an edit to one has to be matched in the other.
 */
#pragma once

#include "Spoolcraft/PrintService/core/GBPrinter.h"
#include "foundation/KRObjectsList.h"
#include "foundation/KRObjectsListDelegate.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <memory>

class KRPrintersListSearchHistoryViewController;
class KRSearchPrintersList;

// The callbacks have empty bodies, so a delegate overrides just those it needs.
class KRPrintersListSearchHistoryViewControllerDelegate
{
public:
    virtual ~KRPrintersListSearchHistoryViewControllerDelegate() = default;
    // Sent when the veil is tapped, so only while there is no history to show.
    virtual void printersListSearchHistoryViewControllerDidCancel(KRPrintersListSearchHistoryViewController *) { }
    // Sent before the chosen text moves to the front; the receiver may hide the screen during the
    // call.
    virtual void printersListSearchHistoryViewControllerDidSelectSearchText(
        KRPrintersListSearchHistoryViewController *, const QString &)
    { }
    virtual void printersListSearchHistoryViewControllerDidScroll(KRPrintersListSearchHistoryViewController *) { }
};

// A history entry with the number of printers it finds now.
class KRPrintersListSearchHistoryCell : public platform::ui::TableViewCell
{
    Q_OBJECT

public:
    // Used both to construct a cell and to dequeue one; the two must agree or no cell is reused.
    static QString reuseIdentifier() { return QStringLiteral("PrintersListSearchHistoryCell"); }
    KRPrintersListSearchHistoryCell();
    void updateWithSearchText(const QString &searchText, quint64 numberOfResults);
};

// The last searches of the printers lists, newest first, each with the count of printers it finds
// now; kept in the user defaults. Without history a dark veil stands in for the table.
class KRPrintersListSearchHistoryViewController : public platform::ui::ViewController,
                                                  public KRObjectsListDelegate<GBPrinter::Ptr>,
                                                  public platform::ui::TableViewDataSource,
                                                  public platform::ui::TableViewDelegate
{
    Q_OBJECT

public:
    using PrintersList = KRObjectsList<GBPrinter::Ptr>;
    // Holds a list of strings, newest first. Under another key the saved history would no longer
    // be found.
    static inline const QString DefaultsKey = QStringLiteral("PrintersListSearchHistory");
    static inline const QString DidResetUserDataNotification
        = QStringLiteral("kKRPrintersListDidResetUserDataNotification");

    explicit KRPrintersListSearchHistoryViewController(std::shared_ptr<PrintersList> printersList);
    ~KRPrintersListSearchHistoryViewController() override;

    // Forgets the stored history and tells every history screen.
    static void resetUserData();

    const std::shared_ptr<PrintersList> &initialPrintersList() const { return m_initialPrintersList; }
    // Not const, because the first call reads the defaults. The reference follows later edits, so
    // copy an entry before calling addSearchText().
    const QStringList &searchHistory();
    static constexpr qsizetype searchHistoryCapacity() { return 20; }
    bool hasHistory() { return !searchHistory().isEmpty(); }
    // The number of printers the entry finds now; 0 for no entry.
    quint64 numberOfResultsForSearchText(const QString &searchText) const;
    // Puts the text first, saves at once and drops what exceeds the capacity. An empty text is not
    // refused here, so the caller has to check.
    void addSearchText(const QString &searchText);

    KRPrintersListSearchHistoryViewControllerDelegate *delegate() const { return m_delegate; }
    // Not owned; clear it before the delegate is destroyed.
    void setDelegate(KRPrintersListSearchHistoryViewControllerDelegate *delegate) { m_delegate = delegate; }
    bool isVisible() const { return m_visible; }
    // Null until viewDidLoad().
    platform::ui::TableView *tableView() const { return m_tableView.data(); }
    platform::ui::View *transluentView();
    // Read from the view tree, so there is no separate flag to keep in step.
    bool isTransluentViewShown() const { return m_transluentView && m_transluentView->superview(); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    int numberOfRowsInSection(platform::ui::TableView *tableView, int section) override;
    platform::ui::TableViewCell *cellForRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    std::optional<QString> titleForHeaderInSection(platform::ui::TableView *tableView, int section) override;
    platform::ui::View *viewForHeaderInSection(platform::ui::TableView *tableView, int section) override;
    void didSelectRowAtIndexPath(platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    void scrollViewDidScroll(platform::ui::ScrollView *) override;

    void objectsListDidInsertObjects(PrintersList *, const QList<GBPrinter::Ptr> &, const platform::IndexSet &) override;
    void objectsListDidRemoveObjects(PrintersList *, const QList<GBPrinter::Ptr> &, const platform::IndexSet &) override;
    void objectsListDidChange(PrintersList *) override;

private:
    std::shared_ptr<KRSearchPrintersList> makeList(const QString &searchText) const;
    void observe(const std::shared_ptr<KRSearchPrintersList> &list);
    void forget(const std::shared_ptr<KRSearchPrintersList> &list);
    void save();
    void reload();
    void showTransluentView();
    void hideTransluentView();
    void printersListDidResetUserData();

    std::shared_ptr<PrintersList> m_initialPrintersList;
    QStringList m_searchHistory;
    bool m_historyLoaded = false;
    // Keyed by search text. Stored texts may have no list here until the first viewWillAppear().
    QHash<QString, std::shared_ptr<KRSearchPrintersList>> m_printersLists;
    // Stays set after a reset, when the history is empty and addSearchText() makes each new list
    // itself.
    bool m_printersListsBuilt = false;
    KRPrintersListSearchHistoryViewControllerDelegate *m_delegate = nullptr;
    // Tells addSearchText() whether a new list must be observed at once.
    bool m_visible = false;
    // Guarded, so it turns null if the table is destroyed elsewhere.
    QPointer<platform::ui::TableView> m_tableView;
    QPointer<platform::ui::View> m_transluentView;
};
