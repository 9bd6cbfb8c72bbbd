/*
 * Declares the controller of the album list and the delegate that hears of a chosen album or of a
 * change in the empty-library notice. The library pushes its start, update and error calls into
 * the controller, which adjusts its stored row count and tells the table what changed; the table
 * then pulls counts and cells back through the data source methods. The library is shared with
 * whoever passed it in, while the delegate is a plain pointer that its owner has to clear.
 */
#pragma once

#include "KRAssetsLibrary.h"

#include "Sources/ui/KRViewController.h"
#include "Sources/ui/ViewControllerFinderAdditions.h"

#include "platform/ui/TableView.h"

#include <QtCore/QPointer>

class KRAssetsLibraryViewController;
class KRSuggestionViewController;
#include "Sources/ui/KRTableView.h"

// Told of the album list's choices; both optional.
class KRAssetsLibraryViewControllerDelegate
{
public:
    virtual ~KRAssetsLibraryViewControllerDelegate() = default;
    virtual void assetsLibraryViewControllerDidSelectGroup(KRAssetsLibraryViewController *, const KRAssetsGroupPtr &) {
    }
    // The empty-library notice was shown or removed.
    virtual void assetsLibraryViewControllerDidChangeAvailability(KRAssetsLibraryViewController *) { }
};

// The albums of the library, one row each with poster, name and count, kept in step with the
// library through its change records while on screen.
class KRAssetsLibraryViewController : public KRViewController,
                                      public KRAssetsLibraryDelegate,
                                      public platform::ui::TableViewDataSource,
                                      public platform::ui::TableViewDelegate,
                                      public KRColumnAdditionsHooks
{
    Q_OBJECT

public:
    // The library must not be null, since the constructor registers with it at once.
    explicit KRAssetsLibraryViewController(std::shared_ptr<KRAssetsLibrary> assetsLibrary);
    ~KRAssetsLibraryViewController() override;

    const std::shared_ptr<KRAssetsLibrary> &assetsLibrary() const { return m_assetsLibrary; }
    KRAssetsLibraryViewControllerDelegate *delegate() const { return m_delegate; }
    // Not owned. A delegate that can go away before this controller has to set null here first.
    void setDelegate(KRAssetsLibraryViewControllerDelegate *delegate) { m_delegate = delegate; }
    KRTableView *tableView() const { return m_tableView; }
    // Null unless the empty-library notice is up.
    KRSuggestionViewController *suggestionViewController() const { return m_suggestionViewController.get(); }
    KRAssetsGroupPtr selectedGroup() const { return m_selectedGroup; }
    bool isWaitingForAssetsLibraryUpdate() const { return m_waitingForAssetsLibraryUpdate; }
    int numberOfLibraryGroups() const { return m_numberOfLibraryGroups; }
    bool viewIsVisible();

    void reloadData();
    // A null update reloads every row from the library's present list.
    void reloadDataWithUpdate(const KRAssetsLibraryUpdate *update);

    double controllerWidthInColumn() override;
    KRNavigationItem *customNavigationItem() override { return nullptr; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void layoutViews() override;

    void assetsLibraryDidStartEnumeration(KRAssetsLibrary *) override;
    void assetsLibraryDidUpdate(KRAssetsLibrary *, const KRAssetsLibraryUpdate &update) override;
    void assetsLibraryDidFailWithError(KRAssetsLibrary *, const platform::ErrorPtr &) override;

    // Answers from the stored count, because the library's list may already be the new one while
    // the table still has to be taken there by the change record.
    int numberOfRowsInSection(platform::ui::TableView *, int) override { return m_numberOfLibraryGroups; }
    platform::ui::TableViewCell *cellForRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    std::optional<qreal> heightForRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;

    // The store has thumbnails it had not when they were asked for: the rows on show take their
    // album's poster.
    void thumbnailsDidBecomeReady();

private:
    void setupSuggestionIfNeeded();
    void updateTitle();

    std::shared_ptr<KRAssetsLibrary> m_assetsLibrary;
    KRAssetsLibraryViewControllerDelegate *m_delegate = nullptr;
    // Handed to view() as a subview; the QPointer turns null by itself when the table is deleted.
    QPointer<KRTableView> m_tableView;
    std::shared_ptr<KRSuggestionViewController> m_suggestionViewController;
    // Set on tablets only, where the chosen row stays marked.
    KRAssetsGroupPtr m_selectedGroup;
    // True from the start of an enumeration until its update or error.
    bool m_waitingForAssetsLibraryUpdate = false;
    // The number of rows the table has been told of, not always the size of the library's list.
    int m_numberOfLibraryGroups = 0;
};
