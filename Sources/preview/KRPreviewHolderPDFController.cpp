/*
 * Shows the selected page range of one PDF as a swipeable row with a page number badge.
 * viewDidLoad opens the file and builds the row, which then asks this class for its page count and
 * for a sheet controller per page. Row indexes start at 0 within the selected range, so the
 * range's start is added to reach a page of the document. m_savedPageRange holds the range the row
 * was last set up for; applyPrintInfo needs that old value to keep the same page in view, and
 * replaces it only afterwards.
 */
#include "KRPreviewHolderPDFController.h"

#include "KRContentPreviewUIBuilder.h"
#include "KRInterfaceConditions.h"
#include "KRScrollPDFSubviewController.h"
#include "MPUIManager.h"

#include "Spoolcraft/PrintService/core/GBPrinter.h"
#include "foundation/KRFile.h"
#include "platform/ui/View.h"

#include <poppler-qt6.h>

#include <cmath>

namespace {

// Only the last document is shown; an empty list gives null, which later becomes an empty path.
KRDocumentInfoPtr lastPDFHolderDocument(const KRDocumentInfoList &documents)
{
    return documents.isEmpty() ? nullptr : documents.last();
}

// The local file of the document, else empty.
QString localPDFHolderPath(const KRDocumentInfoPtr &document)
{
    if (!document)
        return QString();
    // The document's file takes precedence over its URL. If that file is not local the result is
    // empty, without falling back to the document URL.
    const auto file = document->file();
    const QUrl url = file ? file->URL() : document->documentURL();
    return url.isLocalFile() ? url.toLocalFile() : QString();
}


// The holder's look, made for the device's idiom when the class is first used.
void registerPDFHolderUIBuilder()
{
    // The static local makes this run once, however many holders are constructed.
    static const bool registered = [] {
        MPUIManager::sharedManager().setUIBuilder(
            KRUIBuilder::initForDeviceIdiom<KRContentPreviewUIBuilder>(KRUIBuilder::currentDeviceIdiom()),
            &KRPreviewHolderPDFController::staticMetaObject);
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace

KRPreviewHolderPDFController::KRPreviewHolderPDFController(
    const KRDocumentInfoList &documentInfos, const GBPrintInfo::Ptr &printInfo)
    : KRPreviewHolderControllerBase(documentInfos, printInfo)
    , m_presentDocumentInfo(lastPDFHolderDocument(documentInfos))
{
    registerPDFHolderUIBuilder();
}

// The presenting list decides which PDF is shown, while the base receives both lists.
KRPreviewHolderPDFController::KRPreviewHolderPDFController(const KRDocumentInfoList &documentInfos,
    const KRDocumentInfoList &presentingDocumentInfos, const GBPrintInfo::Ptr &printInfo)
    : KRPreviewHolderControllerBase(documentInfos, presentingDocumentInfos, printInfo)
    , m_presentDocumentInfo(lastPDFHolderDocument(presentingDocumentInfos))
{
    registerPDFHolderUIBuilder();
}

KRPreviewHolderPDFController::~KRPreviewHolderPDFController()
{
    if (m_pageNavigator)
        m_pageNavigator->removeFromParentView();
    // The row may outlive this object in the view tree, so it must stop calling back here.
    if (m_scrollView) {
        m_scrollView->setDataSource(nullptr);
        m_scrollView->setDelegate(nullptr);
    }
}

quint64 KRPreviewHolderPDFController::numberOfPDFPages() const
{
    return m_document ? quint64(std::max(0, m_document->numPages())) : 0;
}

// Created on first use, so layout and title updates can ask for it in any order. This object keeps
// ownership of the returned pointer.
KRPageNavigationViewController *KRPreviewHolderPDFController::pageNavigator()
{
    if (!m_pageNavigator)
        m_pageNavigator = std::make_shared<KRPageNavigationViewController>();
    return m_pageNavigator.get();
}

QSizeF KRPreviewHolderPDFController::paperBorderDepth() const
{
    return KRScrollPDFSubviewController::paperBorderDepth();
}

// During editing the saved settings win, so the page range and new sheets follow them and not the
// base's current ones.
GBPrintInfo::Ptr KRPreviewHolderPDFController::printInfo() const
{
    if (isEditing() && savedPrintInfo())
        return savedPrintInfo();
    return KRPreviewHolderControllerBase::printInfo();
}

GBRange KRPreviewHolderPDFController::selectedPageRange() const
{
    const quint64 pages = numberOfPDFPages();
    const auto info = printInfo();
    const GBRange range = info ? info->selectedPageRange() : GBRange();
    // An empty or unfitting range means the whole document. With 10 pages, start 8 and length 2 is
    // kept, but length 3 gives 0 to 10. Checking the start first keeps the unsigned subtraction
    // from wrapping, and subtracting avoids an overflow that adding a huge length could cause.
    if (range.length == 0 || range.location > pages || range.length > pages - range.location)
        return GBRange { 0, pages };
    return range;
}

quint64 KRPreviewHolderPDFController::currentPDFPageIndex() const
{
    const GBRange selected = selectedPageRange();
    const auto current = m_scrollView ? m_scrollView->currentPageIndex() : std::nullopt;
    // Counts from the saved range, which the row still shows while applyPrintInfo is switching:
    // start 4 and row page 2 give document page 6. The result is capped at the last selected page,
    // and the zero length check keeps that cap from wrapping.
    const quint64 index = m_savedPageRange.location + current.value_or(0);
    if (selected.length == 0)
        return selected.location;
    return std::min(index, selected.location + selected.length - 1);
}

// Takes a row index, not a document page: the badge counts from 1 within the selected range.
void KRPreviewHolderPDFController::setCurrentPageTitleForPageAtIndex(quint64 index)
{
    auto *navigator = pageNavigator();
    navigator->setCurrentPageNumber(index + 1);
    navigator->showForTime(BadgeShowTime, true);
}

void KRPreviewHolderPDFController::setImagesOffset(double offset)
{
    // Before the row exists the value is only stored; viewDidLoad applies it.
    m_imagesOffset = offset;
    if (m_scrollView)
        placeScrollView();
}

void KRPreviewHolderPDFController::setDistanceBetweenImages(double distance)
{
    m_distanceBetweenImages = distance;
    if (m_scrollView)
        m_scrollView->setDistanceBetweenImages(distance);
}

void KRPreviewHolderPDFController::placeScrollView()
{
    QRectF frame = m_scrollView->frame();
    // QRectF::setX moves the left edge and leaves the right one, so the width has to be set after
    // it. A 400 wide view with offset 20 gives a row from 20 to 380.
    frame.setX(m_imagesOffset);
    frame.setWidth(view()->bounds().width() - 2 * m_imagesOffset);
    m_scrollView->setFrame(frame);
}

void KRPreviewHolderPDFController::viewDidLoad()
{
    KRPreviewHolderControllerBase::viewDidLoad();
    const QString path = localPDFHolderPath(m_presentDocumentInfo);
    m_document = KRPDFRenderDocument::open(path);
    // The sheets render from a document of their own, which the interface thread never reaches.
    if (m_document)
        m_renderDocument = KRPDFRenderDocument::create(path);
    auto *holderView = view();
    auto *row = new KRImageScrollView(holderView->bounds());
    m_scrollView = row;
    // The row may draw beyond its own frame, so neighbouring pages can show in the side margins;
    // the holder view does the clipping.
    row->setClipsToBounds(false);
    row->setDelegate(this);
    row->setDataSource(this);
    row->setDistanceBetweenImages(m_distanceBetweenImages);
    row->setPagingEnabled(true);
    row->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    placeScrollView();
    holderView->addSubview(row);
    holderView->setClipsToBounds(true);

    auto *navigator = pageNavigator();
    navigator->addToParentView(holderView);
    const GBRange selected = selectedPageRange();
    navigator->setTotalPagesCount(selected.length);
    navigator->setCurrentPageNumber(1);
    navigator->showForTime(BadgeShowTime, true);
    // Gives the first applyPrintInfo a range to compare with and currentPDFPageIndex its starting
    // page.
    m_savedPageRange = selected;
    notifyDidLoadContent();
}

void KRPreviewHolderPDFController::layoutViews()
{
    KRPreviewHolderControllerBase::layoutViews();
    if (!isViewLoaded())
        return;
    // Centres the badge across the view on a whole coordinate: a width of 375 gives 188.
    pageNavigator()->setOrientation(
        1, QPointF(std::round(view()->bounds().width() / 2), isPad() ? 45 : 30));
}

void KRPreviewHolderPDFController::applyPrintInfo(const GBPrintInfo::Ptr &info)
{
    KRPreviewHolderControllerBase::applyPrintInfo(info);
    const GBRange oldRange = m_savedPageRange;
    const GBRange newRange = selectedPageRange();
    // Must be read before m_savedPageRange changes, since the page in view is worked out from the
    // old start.
    const quint64 inView = currentPDFPageIndex();
    if (!(oldRange == newRange) && m_scrollView) {
        const quint64 current = m_scrollView->currentPageIndex().value_or(0);
        quint64 index = 0;
        // The same page of the document stays in view; a page past the new range becomes its last
        // at the next layout.
        if (inView >= newRange.location)
            index = current + oldRange.location - newRange.location;
        m_scrollView->setCurrentPageIndex(index);
        auto *navigator = pageNavigator();
        navigator->setTotalPagesCount(newRange.length);
        navigator->setCurrentPageNumber(std::min(index + 1, newRange.length));
    }
    m_savedPageRange = newRange;
    // Reloads even when the range is unchanged, because a sheet is given its print info when it is
    // made.
    if (m_scrollView)
        m_scrollView->reloadData();
}

void KRPreviewHolderPDFController::resetData()
{
    auto fresh = GBPrintInfo::defaultEverydayProfilePrintInfo();
    // Reads the base's print info, not the override that returns the saved one during editing, to
    // carry the printer over.
    if (const auto current = KRPreviewHolderControllerBase::printInfo())
        fresh->setPrinter(current->printer());
    applyPrintInfo(fresh);
    KRPreviewHolderControllerBase::resetData();
}

std::optional<quint64> KRPreviewHolderPDFController::numberOfPagesInImageScrollView(KRImageScrollView *)
{
    return selectedPageRange().length;
}

std::optional<std::shared_ptr<platform::ui::ViewController>> KRPreviewHolderPDFController::
    imageScrollViewViewControllerForPageAtIndex(KRImageScrollView *, quint64 index)
{
    const GBRange range = selectedPageRange();
    // An index beyond the range, or a PDF that did not open, gives a null controller.
    if (!m_document || index >= range.length)
        return std::shared_ptr<platform::ui::ViewController>();
    // The page keeps both documents open as long as a sheet shows it.
    const KRPDFPageRef page = KRPDFPageRef::pageOf(m_document, int(range.location + index), m_renderDocument);
    if (!page)
        return std::shared_ptr<platform::ui::ViewController>();
    auto sheet = std::make_shared<KRScrollPDFSubviewController>(page);
    sheet->setPrintInfo(printInfo());
    return std::static_pointer_cast<platform::ui::ViewController>(sheet);
}

void KRPreviewHolderPDFController::imageScrollViewDidChangeCurrentPageIndex(KRImageScrollView *, quint64 index)
{
    setCurrentPageTitleForPageAtIndex(index);
}

namespace {

// Registers the holder class by name during static initialisation.
const bool kPreviewHolderPDFRegistered = [] {
    KRPreviewHolderController::registerHolderClass(
        KRPreviewHolderPDFController::ClassName, makePreviewHolderMaker<KRPreviewHolderPDFController>());
    return true;
}();

} // namespace
