#pragma once

#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

#include <QtCore/QList>
#include <QtCore/QSizeF>

#include <memory>
#include <optional>

class KRImageScrollView;

// Pages [location, location + length).
struct KRImagePageRange
{
    quint64 location = 0;
    quint64 length = 0;

    bool contains(quint64 index) const { return index >= location && index - location < length; }
    bool operator==(const KRImagePageRange &other) const = default;
};

// The paging arithmetic of the row: which pages live around the current one and which page an
// offset shows. Unknown counts and indexes are empty optionals.
class KRImageScrollViewPaging
{
public:
    // The page with its neighbours: at most three pages.
    static KRImagePageRange rangeForPageAtIndex(quint64 index, quint64 numberOfPages);
    // The page nearest to the offset; a negative result is page 0.
    static quint64 pageIndexForOffset(double offsetX, double pageWidth);
    // The current page after a layout: 0 at first, the last page when the pages became fewer;
    // empty without pages.
    static std::optional<quint64> currentPageIndexForNumberOfPages(
        std::optional<quint64> currentPageIndex, quint64 numberOfPages);
    // The slot of one page: the frame size, on phones turned with a view turned by a quarter.
    static QSizeF pageSize(const QSizeF &frameSize, double rotationAngle, bool tablet);
};

// What the row shows; every method is optional.
class KRImageScrollViewDataSource
{
public:
    virtual ~KRImageScrollViewDataSource() = default;
    virtual std::optional<quint64> numberOfPagesInImageScrollView(KRImageScrollView *) { return std::nullopt; }
    // Empty optional: the data source makes no pages and the row shows nothing. A null controller
    // stands in as an empty page.
    virtual std::optional<std::shared_ptr<platform::ui::ViewController>> imageScrollViewViewControllerForPageAtIndex(
        KRImageScrollView *, quint64)
    {
        return std::nullopt;
    }
    virtual void imageScrollViewDidRemoveViewController(
        KRImageScrollView *, const std::shared_ptr<platform::ui::ViewController> &)
    {
    }
};

class KRImageScrollViewDelegate
{
public:
    virtual ~KRImageScrollViewDelegate() = default;
    virtual void imageScrollViewDidChangeCurrentPageIndex(KRImageScrollView *, quint64) { }
};

// A horizontal row of pages that pages by swipes and keeps controllers only for the current page
// and its two neighbours, asking its data source for them.
class KRImageScrollView : public platform::ui::ScrollView
{
    Q_OBJECT

public:
    explicit KRImageScrollView(const QRectF &frame = QRectF());
    ~KRImageScrollView() override;

    KRImageScrollViewDataSource *dataSource() const { return m_dataSource; }
    void setDataSource(KRImageScrollViewDataSource *dataSource) { m_dataSource = dataSource; }
    // Takes the place of the scroll view's own delegate; it hears only of page changes.
    KRImageScrollViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(KRImageScrollViewDelegate *delegate) { m_delegate = delegate; }

    std::optional<quint64> numberOfPages() const { return m_numberOfPages; }
    std::optional<quint64> currentPageIndex() const { return m_currentPageIndex; }
    // Taken at the next layout (a value past the pages becomes the last page).
    void setCurrentPageIndex(std::optional<quint64> index);
    double distanceBetweenImages() const { return m_distanceBetweenImages; }
    void setDistanceBetweenImages(double distance);

    // Empty before the first layout.
    std::optional<KRImagePageRange> visiblePagesRange() const;
    QList<std::shared_ptr<platform::ui::ViewController>> visiblePageViewControllers() const
    {
        return m_visibleViewControllers;
    }
    std::shared_ptr<platform::ui::ViewController> currentVisiblePageViewController() const;

    // Drops every page controller without telling anyone and lays out again.
    void reloadData();
    void layoutSubviews() override;

    KRImagePageRange rangeForPageAtIndex(quint64 index) const;
    QSizeF pageSize() const;
    quint64 calculateIndexOfCurrentPage() const;
    void recalculateContentSizeIfNeeded();
    void setupVisiblePages();

protected:
    void contentOffsetDidChange() override;

private:
    void layoutPages();

    KRImageScrollViewDataSource *m_dataSource = nullptr;
    KRImageScrollViewDelegate *m_delegate = nullptr;
    std::optional<quint64> m_numberOfPages;
    std::optional<quint64> m_currentPageIndex;
    double m_distanceBetweenImages = 0;
    QList<std::shared_ptr<platform::ui::ViewController>> m_visibleViewControllers;
    bool m_layingOutPages = false;
    // A current page set from outside moves the offset at the next layout.
    bool m_offsetFollowsCurrentPage = false;
};
