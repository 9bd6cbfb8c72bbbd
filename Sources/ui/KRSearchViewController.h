#pragma once

#include "KRSearchBar.h"
#include "KRViewController.h"

#include "platform/ui/TableView.h"

#include <QtCore/QPointer>

#include <functional>

class KRSearchViewController;

class KRSearchViewControllerDelegate
{
public:
    virtual ~KRSearchViewControllerDelegate() = default;
    virtual void searchViewControllerDidCancel(KRSearchViewController *) { }
    virtual void searchViewControllerDidSearch(KRSearchViewController *) { }
    virtual void searchViewControllerDidRefresh(KRSearchViewController *) { }
    virtual void searchViewControllerDidChangeSearchString(KRSearchViewController *, const QString &) { }
};

// The base of search screens: a search bar on top and a results table below, shown inside
// another screen's view and removed again, reporting typing, search, cancel and refresh to its
// delegate. Subclasses fill the table.
class KRSearchViewController : public KRViewController,
                               public platform::ui::TableViewDataSource,
                               public platform::ui::TableViewDelegate,
                               public KRSearchBarDelegate
{
    Q_OBJECT

public:
    KRSearchViewController();
    ~KRSearchViewController() override;

    // Makes the search bar; a KRSearchBar by default.
    virtual KRSearchBar *makeSearchBar(const QRectF &frame) const;

    KRSearchBar *searchBar();
    platform::ui::TableView *tableView();
    QString searchPlaceholder() const { return m_searchPlaceholder; }
    void setSearchPlaceholder(const QString &placeholder);
    KRSearchViewControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(KRSearchViewControllerDelegate *delegate) { m_delegate = delegate; }
    QString searchString();
    virtual QRectF searchBarFrame();
    QRectF contentFrame();

    // Shown screens and detached screens ignore a second call.
    void presentInView(platform::ui::View *container, const QRectF &frame, bool animated);
    void presentInView(platform::ui::View *container, bool animated);
    void dismissAnimated(bool animated);
    void removeFromSuperview();

    void notifyDelegateDidCancel();
    void notifyDelegateDidSearch();
    void notifyDelegateDidRefresh();
    void notifyDelegateDidChangeSearchString(const QString &string);

    void loadView() override;
    void viewWillAppear(bool animated) override;

    int numberOfRowsInSection(platform::ui::TableView *, int) override { return 0; }
    platform::ui::TableViewCell *cellForRowAtIndexPath(
        platform::ui::TableView *, const platform::ui::IndexPath &) override
    {
        return nullptr;
    }
    void scrollViewWillBeginDragging(platform::ui::ScrollView *) override;

    void searchBarTextDidChange(KRSearchBar *, const QString &text) override;
    void searchBarSearchButtonClicked(KRSearchBar *) override;
    void searchBarCancelButtonClicked(KRSearchBar *) override;

private:
    // The views go with their window when it closes first.
    QPointer<KRSearchBar> m_searchBar;
    QPointer<platform::ui::TableView> m_tableView;
    QString m_searchPlaceholder;
    KRSearchViewControllerDelegate *m_delegate = nullptr;
};
