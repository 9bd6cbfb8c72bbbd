/*
 * Presents one fixed list of news in two ways: as pages swiped sideways with page dots, and as
 * rows of a table. Each of the two list controllers builds the list on first use and then keeps
 * its own copy. On the paged side, layoutViews sizes the scroll view and reloads it, the scroll
 * view asks back for the page count and the page controllers, and page changes travel between the
 * dots and the scroll view in both directions. On the table side, a row's height is measured on a
 * separate cell filled like the displayed one.
 */
#include "KRWhatsNewPagesViewController.h"

#include "Sources/ui/KRResizableTableViewCell.h"
#include "Sources/ui/MPUIBuilder.h"
#include "Sources/ui/MPUIManager.h"
#include "platform/Bundle.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <cmath>

QList<KRWhatsNewItem> KRWhatsNewItem::news()
{
    // Text and picture are looked up here, when the list is built, so a list that a controller has
    // kept does not follow a later change of language.
    auto item = [](const char *key, const char *image) {
        return KRWhatsNewItem { platform::localizedString(QString::fromLatin1(key)),
            platform::NamedImageCache::imageNamed(QString::fromLatin1(image)) };
    };
    return { item("cAllNewDesigniPad", "Whats-new-new-design"),
        item("cPhotoEditingCropping", "Whats-new-photo-editing") };
}

KRWhatsNewPageViewController::KRWhatsNewPageViewController(KRWhatsNewItem item)
    : m_item(std::move(item))
{ }

void KRWhatsNewPageViewController::viewDidLoad()
{
    KRViewController::viewDidLoad();
    m_newsImage = new platform::ui::ImageView;
    m_newsImage->setImage(m_item.icon);
    m_newsMessage = new platform::ui::Label;
    m_newsMessage->setText(m_item.text);
    m_newsMessage->setFont(UIBuilderOrPlain(this)->listFontOfSize(16));
    m_newsMessage->setTextColor(QColor(77, 77, 77));
    m_newsMessage->setTextAlignment(platform::ui::TextAlignment::Center);
    m_newsMessage->setBackgroundColor(Qt::transparent);
    // Zero lifts the line limit, so a long text wraps and layoutViews can give the label the full
    // height it measures.
    m_newsMessage->setNumberOfLines(0);
    view()->addSubview(m_newsImage);
    view()->addSubview(m_newsMessage);
}

void KRWhatsNewPageViewController::viewWillAppear(bool animated)
{
    KRViewController::viewWillAppear(animated);
    // The frames depend on the view's width, which can differ from what it was at loading, so they
    // are worked out again before each appearance.
    layoutViews();
}

void KRWhatsNewPageViewController::layoutViews()
{
    // The pointer is null before viewDidLoad and again once the image view is destroyed; a layout
    // at such a time does nothing.
    if (!m_newsImage)
        return;
    const qreal width = view()->bounds().width();
    m_newsImage->sizeToFit();
    const QSizeF image = m_newsImage->frame().size();
    // Rounding puts the picture on a whole coordinate: a view 320 wide and a picture 155 wide give
    // 82.5, which becomes 83.
    m_newsImage->setFrame(QRectF(QPointF(std::round((width - image.width()) / 2), 11), image));
    const qreal textWidth = width - 10;
    // The text keeps a margin of 5 on both sides, so a width of 320 leaves 310. The 10000 is only
    // a generous upper bound for measuring, and the label gets the height that comes back.
    const qreal height = m_newsMessage->sizeThatFits(QSizeF(textWidth, 10000)).height();
    m_newsMessage->setFrame(QRectF(5, m_newsImage->frame().bottom() + 8, textWidth, height));
}

const QList<KRWhatsNewItem> &KRWhatsNewPagesViewController::news()
{
    // The optional tells a list not built yet from an empty one. The returned reference points
    // into this controller and must not outlive it.
    if (!m_news)
        m_news = KRWhatsNewItem::news();
    return *m_news;
}

void KRWhatsNewPagesViewController::viewDidLoad()
{
    KRViewController::viewDidLoad();
    m_pageControl = new KRPageControl;
    m_pageControl->setAutoresizingMask(platform::ui::FlexibleWidth);
    m_pageControl->setNumberOfPages(int(news().size()));
    // The handler holds a guarded pointer instead of this, so a change reported after the
    // controller is gone is ignored.
    QPointer<KRWhatsNewPagesViewController> guard(this);
    m_pageControl->addTarget(
        [guard](platform::ui::Control *) {
            if (guard)
                guard->pageControllDidChangePage();
        },
        platform::ui::Control::ValueChanged);
    m_scrollView = new KRViewControllersScrollView;
    m_scrollView->setClipsToPage(true);
    m_scrollView->setClipsToBounds(true);
    m_scrollView->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    m_scrollView->setDataSource(this);
    m_scrollView->setDelegate(this);
    view()->addSubview(m_scrollView);
    view()->addSubview(m_pageControl);
}

void KRWhatsNewPagesViewController::layoutViews()
{
    if (!m_scrollView)
        return;
    const QRectF bounds = view()->bounds();
    // The dots take a strip 20 high that ends 6 above the bottom. With bounds 400 high starting at
    // 0, the strip begins at 374 and the scroll view fills the 374 above it.
    m_pageControl->setFrame(QRectF(0, bounds.bottom() - 20 - 6, bounds.width(), 20));
    m_scrollView->setFrame(QRectF(0, 0, bounds.width(), m_pageControl->frame().top()));
    m_scrollView->setPageWidth(bounds.width());
    m_scrollView->setAutoresizePageWidth(true);
    // Reloading comes last, once the frame and the page width are set for the current bounds.
    m_scrollView->reloadData();
}

void KRWhatsNewPagesViewController::pageControllDidChangePage()
{
    m_scrollView->scrollToPageAtIndex(unsigned(m_pageControl->currentPage()), true);
}

unsigned KRWhatsNewPagesViewController::numberOfPagesInViewControllersScrollView(KRViewControllersScrollView *)
{
    return unsigned(news().size());
}

std::shared_ptr<platform::ui::ViewController> KRWhatsNewPagesViewController::viewControllerForPageAtIndex(
    unsigned index, KRViewControllersScrollView *)
{
    // Indexes count from zero, so with two items index 2 already yields null.
    if (index >= unsigned(news().size()))
        return nullptr;
    // A new page controller is made for each request and no reference is kept here; the page lives
    // as long as the caller holds it.
    auto page = std::make_shared<KRWhatsNewPageViewController>(news()[int(index)]);
    UIBuilderOrPlain(this)->setupHolderView(page->view());
    return page;
}

void KRWhatsNewPagesViewController::viewControllersScrollViewDidChangeCurrentPageIndex(
    KRViewControllersScrollView *view)
{
    // NoPage is not a usable index, so the dots stay on the page they last showed.
    if (view->currentPageIndex() != KRViewControllersScrollView::NoPage)
        m_pageControl->setCurrentPage(int(view->currentPageIndex()));
}

const QString KRWhatsNewController::cellReuseIdentifier = QStringLiteral("WhatsNewIdentified");

KRWhatsNewController::KRWhatsNewController()
    : KRTableViewController(0)
{ }

const QList<KRWhatsNewItem> &KRWhatsNewController::news()
{
    if (!m_news)
        m_news = KRWhatsNewItem::news();
    return *m_news;
}

int KRWhatsNewController::numberOfRowsInSection(platform::ui::TableView *, int)
{
    return int(news().size());
}

platform::ui::TableViewCell *KRWhatsNewController::cellForRowAtIndexPath(
    platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath)
{
    using platform::ui::TableViewCell;
    if (indexPath.row < 0 || indexPath.row >= news().size())
        return nullptr;
    TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(cellReuseIdentifier);
    // A dequeued cell still carries another row's content, so the text, font and picture are set
    // below for new and reused cells alike.
    if (!cell)
        cell = new KRResizableTableViewCell(TableViewCell::Style::Subtitle, cellReuseIdentifier);
    const auto builder = UIBuilderOrPlain(this);
    cell->textLabel()->setText(news()[indexPath.row].text);
    cell->textLabel()->setFont(builder->defaultFontOfSize(14));
    // The rows share one pin picture; the item's own icon appears only on the pages.
    cell->imageView()->setImage(platform::NamedImageCache::imageNamed(QStringLiteral("pin")));
    cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    builder->setupCell(cell, tableView, indexPath);
    return cell;
}

std::optional<qreal> KRWhatsNewController::heightForRowAtIndexPath(
    platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath)
{
    if (indexPath.row < 0 || indexPath.row >= news().size())
        return tableView->rowHeight();
    // Measured on a cell of its own, which the table never sees.
    KRResizableTableViewCell cell(platform::ui::TableViewCell::Style::Subtitle, cellReuseIdentifier);
    // Text, font, picture and cell style have to match those in cellForRowAtIndexPath, otherwise
    // the measured height no longer fits the displayed row.
    cell.textLabel()->setText(news()[indexPath.row].text);
    cell.textLabel()->setFont(UIBuilderOrPlain(this)->defaultFontOfSize(14));
    cell.imageView()->setImage(platform::NamedImageCache::imageNamed(QStringLiteral("pin")));
    // The measured height gets 8 of extra room, so a cell that needs 44 makes a row of 52.
    return cell.sizeThatFits(QSizeF(tableView->bounds().width(), 10000)).height() + 8;
}
