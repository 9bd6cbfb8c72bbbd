/*
 * Declares the paging view and the two interfaces it talks to: a data source that supplies the
 * page count and the controllers, and a delegate that hears of page and offset changes. The owner
 * sets the data source and calls reloadData(), which reads the count; from then on pages are
 * requested as they come near the screen and released as they leave it.
 */
#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/ScrollView.h"

#include <QtCore/QPointer>

#include <map>
#include <memory>

namespace platform::ui {
class ViewController;
}

class KRViewControllersScrollView;

// Asked for the count in reloadData() only, and for a controller whenever a wanted page is not
// loaded, so a page scrolled away and back is requested again.
class KRViewControllersScrollViewDataSource
{
public:
    virtual ~KRViewControllersScrollViewDataSource() = default;
    virtual unsigned numberOfPagesInViewControllersScrollView(KRViewControllersScrollView *view) = 0;
    // The view shares ownership while the page is loaded. A null result leaves the page empty
    // until the next pass asks again.
    virtual std::shared_ptr<platform::ui::ViewController> viewControllerForPageAtIndex(
        unsigned index, KRViewControllersScrollView *view)
        = 0;
};

// The empty bodies let a delegate override only what it needs. The offset call comes at the end of
// every page update, even if the offset has not moved.
class KRViewControllersScrollViewDelegate
{
public:
    virtual ~KRViewControllersScrollViewDelegate() = default;
    virtual void viewControllersScrollViewWillChangeCurrentPageIndex(KRViewControllersScrollView *) { }
    virtual void viewControllersScrollViewDidChangeCurrentPageIndex(KRViewControllersScrollView *) { }
    virtual void viewControllersScrollViewDidChangeContentOffset(KRViewControllersScrollView *, const QPointF &) { }
};

// Pages horizontally through a row of controllers, one page each, loading only the pages on or
// next to the screen. The page may be narrower than the view so that its neighbours show at the
// sides; touches on those side strips still scroll.
class KRViewControllersScrollView : public platform::ui::View, public platform::ui::ScrollViewDelegate
{
    Q_OBJECT

public:
    // The current index before the first update. It differs from every real index, so settling on
    // page 0 is reported as a change too.
    static constexpr unsigned NoPage = unsigned(-1);

    explicit KRViewControllersScrollView(const QRectF &frame = QRectF());
    ~KRViewControllersScrollView() override;

    platform::ui::ScrollView *scrollView() const { return m_scrollView; }
    void reloadData();
    void scrollToPageAtIndex(unsigned index, bool animated);
    // The loaded controller of a page, or null.
    platform::ui::ViewController *viewControllerAtIndex(unsigned index) const;
    const std::map<unsigned, std::shared_ptr<platform::ui::ViewController>> &visibleViewControllers() const
    {
        return m_visibleViewControllers;
    }

    unsigned currentPageIndex() const { return m_currentPageIndex; }
    unsigned numberOfPages() const { return m_numberOfPages; }
    double pageWidth() const { return m_pageWidth; }
    void setPageWidth(double width);
    platform::ui::EdgeInsets pageContentInset() const { return m_pageContentInset; }
    void setPageContentInset(const platform::ui::EdgeInsets &inset);
    bool clipsToPage() const { return m_clipsToPage; }
    void setClipsToPage(bool clips);
    bool autoresizePageWidth() const { return m_autoresizePageWidth; }
    void setAutoresizePageWidth(bool v) { m_autoresizePageWidth = v; }
    QPointF contentOffset() const { return m_scrollView->contentOffset(); }

    KRViewControllersScrollViewDataSource *dataSource() const { return m_dataSource; }
    // Only stores the pointer; pages appear after reloadData().
    void setDataSource(KRViewControllersScrollViewDataSource *dataSource) { m_dataSource = dataSource; }
    KRViewControllersScrollViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(KRViewControllersScrollViewDelegate *delegate) { m_delegate = delegate; }

    void layoutSubviews() override;
    void setFrame(const QRectF &frame) override;
    platform::ui::View *hitTest(const QPointF &point) override;
    void scrollViewDidScroll(platform::ui::ScrollView *scrollView) override;

private:
    QRectF pageRectWithEdges(unsigned index) const;
    QRectF pageFrame(unsigned index) const;
    std::vector<unsigned> visibleIndexes() const;
    void updateContentSize();
    void setupVisiblePages();
    void updateCurrentPage();

    QPointer<platform::ui::ScrollView> m_scrollView;
    // Loaded pages by index: those meeting the screen square and one neighbour on each side.
    std::map<unsigned, std::shared_ptr<platform::ui::ViewController>> m_visibleViewControllers;
    // Data source and delegate are plain pointers that are not owned, so they must outlive this
    // view or be reset to null.
    KRViewControllersScrollViewDataSource *m_dataSource = nullptr;
    KRViewControllersScrollViewDelegate *m_delegate = nullptr;
    unsigned m_currentPageIndex = NoPage;
    unsigned m_numberOfPages = 0;
    double m_pageWidth = 0;
    platform::ui::EdgeInsets m_pageContentInset;
    bool m_clipsToPage = true;
    // While set, setFrame() scales the page width along with the view's width.
    bool m_autoresizePageWidth = true;
};
