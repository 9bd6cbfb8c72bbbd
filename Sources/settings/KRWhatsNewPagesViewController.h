/*
 * Declares a news item and the controllers that show it, either as swiped pages or as table rows.
 * The paged controller is the data source and the delegate of its own scroll view and makes a page
 * controller for an item when asked for one. The views are created in viewDidLoad, so the view
 * accessors return null before that.
 */
#pragma once

#include "Sources/ui/KRPageControl.h"
#include "Sources/ui/KRTableViewController.h"
#include "Sources/ui/KRViewController.h"
#include "Sources/ui/KRViewControllersScrollView.h"

#include <QtCore/QPointer>
#include <QtGui/QImage>

namespace platform::ui {
class ImageView;
class Label;
} // namespace platform::ui

// One piece of news: a text and a picture.
struct KRWhatsNewItem
{
    QString text;
    QImage icon;

    // The news of this version, in order.
    static QList<KRWhatsNewItem> news();
};

// One page: the picture with the text under it.
class KRWhatsNewPageViewController : public KRViewController
{
    Q_OBJECT

public:
    explicit KRWhatsNewPageViewController(KRWhatsNewItem item);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void layoutViews() override;

    platform::ui::ImageView *newsImage() const { return m_newsImage; }
    platform::ui::Label *newsMessage() const { return m_newsMessage; }

private:
    // The page's own copy, so it does not depend on the list it came from.
    KRWhatsNewItem m_item;
    // Guarded pointers that turn null when the views are destroyed, which layoutViews relies on
    // for its check.
    QPointer<platform::ui::ImageView> m_newsImage;
    QPointer<platform::ui::Label> m_newsMessage;
};

// The what's-new pages of the tablet home: swiped sideways, with page dots that follow.
class KRWhatsNewPagesViewController : public KRViewController,
                                      public KRViewControllersScrollViewDataSource,
                                      public KRViewControllersScrollViewDelegate
{
    Q_OBJECT

public:
    const QList<KRWhatsNewItem> &news();

    void viewDidLoad() override;
    void layoutViews() override;

    KRViewControllersScrollView *scrollView() const { return m_scrollView; }
    KRPageControl *pageControl() const { return m_pageControl; }
    // Scrolls, with animation, to the page the dots stand on. It uses both views without a check,
    // so it may be called only after viewDidLoad.
    void pageControllDidChangePage();

    unsigned numberOfPagesInViewControllersScrollView(KRViewControllersScrollView *view) override;
    // Returns null for an index past the last item.
    std::shared_ptr<platform::ui::ViewController> viewControllerForPageAtIndex(
        unsigned index, KRViewControllersScrollView *view) override;
    void viewControllersScrollViewDidChangeCurrentPageIndex(KRViewControllersScrollView *view) override;

private:
    // Unset until news() is first called, then kept unchanged for the controller's lifetime.
    std::optional<QList<KRWhatsNewItem>> m_news;
    QPointer<KRViewControllersScrollView> m_scrollView;
    QPointer<KRPageControl> m_pageControl;
};

// The same news as plain table rows.
class KRWhatsNewController : public KRTableViewController
{
    Q_OBJECT

public:
    static const QString cellReuseIdentifier;

    KRWhatsNewController();
    const QList<KRWhatsNewItem> &news();

    int numberOfRowsInSection(platform::ui::TableView *tableView, int section) override;
    platform::ui::TableViewCell *cellForRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    // Builds and measures a temporary cell on each call; a row outside the list gets the table's
    // own row height.
    std::optional<qreal> heightForRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;

private:
    std::optional<QList<KRWhatsNewItem>> m_news;
};
