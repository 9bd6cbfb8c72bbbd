/*
 * Shows several photos in a scrolling row, with one image holder for each page the row asks for
 * and one print info for each document. The print info list and the documents share their indexes,
 * and the current page index picks the entry that printInfo() returns. Changed settings run
 * through updateWithPrintInfo, which rebuilds the list: paper settings go to all photos, while the
 * others keep their placement. Pages come and go with the row, so a photo off screen has its
 * placement adjusted here and not by a holder. Page reports are passed on to the host, apart from
 * failures, of which the retryable ones raise an alert.
 */
#include "KRPreviewHolderImageListController.h"

#include "KRInterfaceConditions.h"
#include "KRPreviewHolderImageController.h"
#include "KRiPadPreviewHolderImageListController.h"
#include "MPUIBuilder.h"
#include "MPUIManager.h"
#include "Sources/ui/KRAlertController.h"

#include "Sources/printconfig/KRiPhonePhotoEditViewController.h"
#include "Spoolcraft/PrintService/core/GBPrinter.h"
#include "platform/Bundle.h"
#include "platform/ui/View.h"

#include <algorithm>

using platform::ui::ViewController;

namespace {

// Differs from the identity, which is the placement a new photo starts with.
const QTransform kNoImageListTransform(0, 0, 0, 0, 0, 0);

// Photos keep their own placement: only what the settings say of the paper is shared.
void takeImageListPlacement(GBPrintInfo &to, const GBPrintInfo &from)
{
    // These three values belong to a single photo; everything else in the target is left as it
    // was.
    to.setTransform(from.transform());
    to.setSelectedPhotoArea(from.selectedPhotoArea());
    to.setContentMode(from.contentMode());
}

} // namespace

KRPreviewHolderImageListController::KRPreviewHolderImageListController(
    const KRDocumentInfoList &documentInfos, const GBPrintInfo::Ptr &printInfo)
    : KRPreviewHolderControllerBase(documentInfos, printInfo ? printInfo : GBPrintInfo::defaultPhotoProfilePrintInfo())
{
    // The base class version is named on purpose: this class's own printInfo() looks in the list
    // that is only being filled here and would return null.
    setUpPrintInfos(KRPreviewHolderControllerBase::printInfo());
}

KRPreviewHolderImageListController::KRPreviewHolderImageListController(const KRDocumentInfoList &documentInfos,
    const KRDocumentInfoList &presentingDocumentInfos, const GBPrintInfo::Ptr &printInfo)
    : KRPreviewHolderControllerBase(
        documentInfos, presentingDocumentInfos, printInfo ? printInfo : GBPrintInfo::defaultPhotoProfilePrintInfo())
{
    setUpPrintInfos(KRPreviewHolderControllerBase::printInfo());
}

KRPreviewHolderImageListController::~KRPreviewHolderImageListController()
{
    // The documents, pages, alert and row may live on in other hands, so each is told to forget
    // this object.
    for (const auto &document : std::as_const(m_observedDocumentInfos))
        if (document)
            document->removeValidObserver(this);
    if (m_errorAlertView)
        m_errorAlertView->setDelegate(nullptr);
    for (const auto &page : std::as_const(m_visibleViewControllers))
        page->setDelegate(nullptr);
    if (m_scrollView) {
        m_scrollView->setDataSource(nullptr);
        m_scrollView->setDelegate(nullptr);
    }
}

KRPreviewHolderControllerPtr KRPreviewHolderImageListController::create(const KRDocumentInfoList &documentInfos,
    const std::optional<KRDocumentInfoList> &presentingDocumentInfos, const GBPrintInfo::Ptr &printInfo)
{
    // A missing presenting list is not the same as an empty one: only the missing one selects the
    // shorter constructor.
    if (isPad()) {
        if (presentingDocumentInfos)
            return std::make_shared<KRiPadPreviewHolderImageListController>(
                documentInfos, *presentingDocumentInfos, printInfo);
        return std::make_shared<KRiPadPreviewHolderImageListController>(documentInfos, printInfo);
    }
    if (presentingDocumentInfos)
        return std::make_shared<KRPreviewHolderImageListController>(documentInfos, *presentingDocumentInfos, printInfo);
    return std::make_shared<KRPreviewHolderImageListController>(documentInfos, printInfo);
}

void KRPreviewHolderImageListController::setUpPrintInfos(const GBPrintInfo::Ptr &printInfo)
{
    const auto documents = documentInfos();
    for (qsizetype index = 0; index < documents.size(); ++index) {
        // Each document gets its own copy, since a shared one would move all photos together. It
        // starts with no transform, the whole photo selected (0, 0, 1, 1) and content mode 0,
        // whatever placement the given settings carry.
        auto info = printInfo->copyPrintInfo();
        info->setTransform(QTransform());
        info->setSelectedPhotoArea(QRectF(0, 0, 1, 1));
        info->setContentMode(0);
        m_printInfos << info;
    }
    syncCurrentPrintInfo();
    // Kept so that the destructor removes the observer from the same documents.
    m_observedDocumentInfos = documents;
    for (const auto &document : std::as_const(m_observedDocumentInfos))
        if (document)
            document->addValidObserver(this);
}

void KRPreviewHolderImageListController::syncCurrentPrintInfo()
{
    // The base class holds a print info of its own, so this has to run after each change of the
    // page index or the list. With no entry for the index the base keeps what it has.
    if (m_currentPageIndex < quint64(m_printInfos.size()))
        setPrintInfo(m_printInfos.at(qsizetype(m_currentPageIndex)));
}

GBPrintInfo::Ptr KRPreviewHolderImageListController::printInfo() const
{
    // Null when there are no documents, so callers must check.
    if (m_currentPageIndex >= quint64(m_printInfos.size()))
        return nullptr;
    return m_printInfos.at(qsizetype(m_currentPageIndex));
}

KRDocumentInfoPtr KRPreviewHolderImageListController::currentDocumentInfo() const
{
    const auto documents = documentInfos();
    return m_currentPageIndex < quint64(documents.size()) ? documents.at(qsizetype(m_currentPageIndex)) : nullptr;
}

void KRPreviewHolderImageListController::setDistanceBetweenImages(double distance)
{
    // Stored as well, because the row may not exist yet; viewDidLoad then applies the value.
    m_distanceBetweenImages = distance;
    if (m_scrollView)
        m_scrollView->setDistanceBetweenImages(distance);
}

std::shared_ptr<KRPreviewHolderImageController> KRPreviewHolderImageListController::currentPreviewHolderImageController()
    const
{
    return m_scrollView
        ? std::dynamic_pointer_cast<KRPreviewHolderImageController>(m_scrollView->currentVisiblePageViewController())
        : nullptr;
}

std::shared_ptr<KRPreviewHolderImageController> KRPreviewHolderImageListController::visiblePageHolderAtIndex(
    quint64 index) const
{
    if (!m_scrollView)
        return nullptr;
    // The list of visible pages starts at the range's location: with a range from 2, index 3 is at
    // position 1. The size check below covers a list shorter than the range.
    const auto range = m_scrollView->visiblePagesRange();
    if (!range || !range->contains(index))
        return nullptr;
    const auto pages = m_scrollView->visiblePageViewControllers();
    const quint64 position = index - range->location;
    if (position >= quint64(pages.size()))
        return nullptr;
    return std::dynamic_pointer_cast<KRPreviewHolderImageController>(pages.at(qsizetype(position)));
}

// The view

void KRPreviewHolderImageListController::viewDidLoad()
{
    KRPreviewHolderControllerBase::viewDidLoad();
    auto *holderView = view();
    holderView->setBackgroundColor(grey(228));
    auto *row = new KRImageScrollView(holderView->bounds());
    m_scrollView = row;
    // The row does not clip but the holder does, so the neighbouring photos show in the side
    // margins and are cut off at the holder's edge.
    row->setClipsToBounds(false);
    row->setDelegate(this);
    row->setDataSource(this);
    row->setDistanceBetweenImages(m_distanceBetweenImages);
    row->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    holderView->addSubview(row);
    placeScrollView();
    holderView->setClipsToBounds(true);
}

void KRPreviewHolderImageListController::placeScrollView()
{
    QRectF frame = m_scrollView->frame();
    // setX moves only the left edge and so changes the width, which is why the width is set after
    // it. With an offset of 20 in a view 320 wide, the row starts at 20 and is 280 wide.
    frame.setX(m_imagesOffset);
    frame.setWidth(view()->bounds().width() - 2 * m_imagesOffset);
    m_scrollView->setFrame(frame);
}

// The row's pages

std::optional<quint64> KRPreviewHolderImageListController::numberOfPagesInImageScrollView(KRImageScrollView *)
{
    return quint64(documentInfos().size());
}

std::optional<std::shared_ptr<ViewController>> KRPreviewHolderImageListController::
    imageScrollViewViewControllerForPageAtIndex(KRImageScrollView *, quint64 index)
{
    const auto documents = documentInfos();
    // Both lists are checked, since the page needs an entry from each. The answer is then a null
    // controller, not a missing answer.
    if (index >= quint64(documents.size()) || index >= quint64(m_printInfos.size()))
        return std::shared_ptr<ViewController>();
    auto page = std::make_shared<KRPreviewHolderImageController>(
        KRDocumentInfoList { documents.at(qsizetype(index)) }, m_printInfos.at(qsizetype(index)));
    page->view()->setBackgroundColor(UIBuilderOrPlain(this)->lightGreyBackgroundColor());
    page->setDelegate(this);
    // Holds the page until the row reports its removal. Retries and printer changes walk this
    // list.
    m_visibleViewControllers << page;
    return std::static_pointer_cast<ViewController>(page);
}

void KRPreviewHolderImageListController::imageScrollViewDidRemoveViewController(
    KRImageScrollView *, const std::shared_ptr<ViewController> &controller)
{
    const auto page = std::dynamic_pointer_cast<KRPreviewHolderImageController>(controller);
    if (!page)
        return;
    // The page may live on, in an open editor's hands for example, and must not report here any
    // more.
    page->setDelegate(nullptr);
    m_visibleViewControllers.removeAll(page);
}

void KRPreviewHolderImageListController::imageScrollViewDidChangeCurrentPageIndex(KRImageScrollView *, quint64 index)
{
    // The index moves first, as the print info is chosen by it.
    m_currentPageIndex = index;
    syncCurrentPrintInfo();
    // A page that already has its picture will not report again, so its state is passed on here.
    // Otherwise the host is told to wait for the page's own report.
    if (!previewImage().isNull())
        notifyDidLoadContent();
    else
        notifyWillLoadContent();
}

// Reports of the page holders

void KRPreviewHolderImageListController::previewHolderControllerWillLoadContent(KRPreviewHolderController *)
{
    notifyWillLoadContent();
}

void KRPreviewHolderImageListController::previewHolderControllerDidLoadContent(KRPreviewHolderController *holder)
{
    // Giving the holder its own settings again makes it write the transform, the selected area and
    // the edited mark to the document, which it can do properly only now that the photo is there.
    if (holder)
        holder->updateWithPrintInfo(holder->printInfo());
    notifyDidLoadContent();
}

void KRPreviewHolderImageListController::previewHolderControllerDidFailLoadContent(
    KRPreviewHolderController *, const platform::ErrorPtr &error)
{
    // One alert serves all pages that fail while it is up. Other failures raise none, and the page
    // shows its own error view.
    if (m_errorAlertView || !error || error->domain() != KRPreviewHolderImageController::ErrorDomain)
        return;
    auto *alert = new KRDismissableAlertView(platform::localizedString(QStringLiteral("cOops")),
        platform::localizedString(QStringLiteral("cWeHadProblemDownloading")), this,
        platform::localizedString(QStringLiteral("cCancel")), { platform::localizedString(QStringLiteral("cRetry")) });
    m_errorAlertView = alert;
    alert->show();
}

void KRPreviewHolderImageListController::alertViewDidDismissWithButtonIndex(
    platform::ui::AlertView *alertView, int buttonIndex)
{
    if (alertView)
        alertView->setDelegate(nullptr);
    // Cleared before the retries, because a new failure raises no alert while this is set.
    m_errorAlertView.clear();
    if (alertView && buttonIndex == alertView->cancelButtonIndex()) {
        notifyShouldClose();
        return;
    }
    // A copy is walked, since a retry notifies the host and the row may change its pages
    // meanwhile.
    const auto pages = m_visibleViewControllers;
    for (const auto &page : pages) {
        // Each page with a retryable error loads again, not just the current one. The error stays
        // on the page until its next load starts.
        const auto error = page->currentError();
        if (error && error->domain() == KRPreviewHolderImageController::ErrorDomain)
            page->retryLoadingThumbnail();
    }
}

// Invalid documents

void KRPreviewHolderImageListController::documentInfoValidDidChange(KRDocumentInfo *documentInfo)
{
    // Reported on the main thread, after the change's own notification returns.
    QMetaObject::invokeMethod(
        this, [this, documentInfo] { documentBecameInvalid(documentInfo); }, Qt::QueuedConnection);
}

void KRPreviewHolderImageListController::documentBecameInvalid(KRDocumentInfo *documentInfo)
{
    // The pointer is used for comparison only, and the validity is read afresh, because the call
    // was queued.
    const auto observed = std::find_if(m_observedDocumentInfos.begin(), m_observedDocumentInfos.end(),
        [documentInfo](const KRDocumentInfoPtr &document) { return document.get() == documentInfo; });
    if (observed == m_observedDocumentInfos.end() || (*observed)->isValid())
        return;
    // Reported for whichever document became invalid, on screen or not. The error view is left to
    // that photo's own page.
    notifyDidFailLoadContentWithError(std::make_shared<platform::Error>(QStringLiteral("NSUnknownErrorDomain"), -1));
}

// The current photo

QImage KRPreviewHolderImageListController::previewImage() const
{
    const auto page = currentPreviewHolderImageController();
    return page ? page->previewImage() : QImage();
}

QTransform KRPreviewHolderImageListController::previewTransform() const
{
    const auto page = currentPreviewHolderImageController();
    return page ? page->previewTransform() : kNoImageListTransform;
}

int KRPreviewHolderImageListController::editMode() const
{
    const auto page = currentPreviewHolderImageController();
    return page ? page->editMode() : 0;
}

void KRPreviewHolderImageListController::setEditMode(int mode)
{
    // Without a current page the mode is dropped, not kept for later.
    if (const auto page = currentPreviewHolderImageController())
        page->setEditMode(mode);
}

std::shared_ptr<ViewController> KRPreviewHolderImageListController::editController()
{
    const auto page = currentPreviewHolderImageController();
    if (!page)
        return nullptr;
    const auto controller = page->editController();
    // The page has set a handler that updates just itself. It is replaced, because the list's
    // entry for the photo has to change too.
    if (const auto edit = std::dynamic_pointer_cast<KRiPhonePhotoEditViewController>(controller)) {
        const std::weak_ptr<ViewController> weakSelf = weak_from_this();
        // While the editor is open the row may drop the page, so page and list are both checked
        // before the result is used.
        const std::weak_ptr<KRPreviewHolderImageController> weakPage = page;
        edit->setCompletionHandler(
            [this, weakSelf, weakPage](const std::shared_ptr<GBPrintInfo> &edited, double factor) {
                const auto alive = weakSelf.lock();
                const auto pageHolder = weakPage.lock();
                if (alive && pageHolder)
                    finishEditingPhoto(pageHolder, edited, factor);
            });
    }
    return controller;
}

void KRPreviewHolderImageListController::finishEditingPhoto(
    const std::shared_ptr<KRPreviewHolderImageController> &pageHolder, const GBPrintInfo::Ptr &edited,
    double viewScaleFactor)
{
    if (!edited)
        return;
    // The page takes the result first. The placement is then read back from it, so the list and
    // the document store what the page settled on and not what was handed in.
    pageHolder->updateWithPrintInfo(edited, viewScaleFactor);
    auto copy = edited->copyPrintInfo();
    takeImageListPlacement(*copy, *pageHolder->printInfo());
    if (const auto document = pageHolder->documentInfo()) {
        document->setImageTransform(pageHolder->transform());
        document->setImageSelectedArea(copy->selectedPhotoArea());
        if (copy->contentMode() != 0)
            document->setEdited(true);
    }
    if (m_currentPageIndex < quint64(m_printInfos.size())) {
        // A copy goes into the list, so later changes to the editor's object do not reach it.
        m_printInfos[qsizetype(m_currentPageIndex)] = copy;
        syncCurrentPrintInfo();
    }
}

// Print settings

void KRPreviewHolderImageListController::updateWithPrintInfo(const GBPrintInfo::Ptr &p)
{
    if (!p)
        return;
    // The new entries are collected in a separate list, as each step compares the new paper with
    // the old entry.
    const auto documents = documentInfos();
    const auto range = m_scrollView ? m_scrollView->visiblePagesRange() : std::nullopt;
    QList<GBPrintInfo::Ptr> infos;
    for (qsizetype g = 0; g < m_printInfos.size(); ++g) {
        const auto &d = m_printInfos.at(g);
        const auto h = g < documents.size() ? documents.at(g) : nullptr;
        auto e = p->copyPrintInfo();
        const bool current = quint64(g) == m_currentPageIndex;
        // The current photo takes the placement that comes with the settings, and the others keep
        // their own.
        if (!current)
            takeImageListPlacement(*e, *d);
        // An edited photo keeps its content mode when the paper size changes, even if the new
        // settings name another one.
        if (current && h && h->isEdited() && d->paperSize() != e->paperSize())
            e->setContentMode(d->contentMode());
        const auto page = range && range->contains(quint64(g)) ? visiblePageHolderAtIndex(quint64(g)) : nullptr;
        // A page on screen works out its placement for the new paper itself. The result is read
        // back, as the entry would otherwise hold the placement from before the change.
        if (page) {
            page->applyPrintInfo(e);
            if (h)
                h->setImageTransform(page->transform());
            takeImageListPlacement(*e, *page->printInfo());
        } else if (h && h->isEdited() && e->pageRect() != d->pageRect() && !d->pageRect().isEmpty()) {
            // An edited photo off screen has no view to place it, so it is scaled by the smaller
            // ratio and still fits. From 100 x 150 to 200 x 210 the ratios are 2 and 1.4, so the
            // factor is 1.4. An empty old page is excluded above, which avoids a division by zero.
            const double s = std::min(
                e->pageRect().width() / d->pageRect().width(), e->pageRect().height() / d->pageRect().height());
            // The scale comes after the placement, so the offset grows as well: at 1.4 an offset
            // of 10 becomes 14. The document's transform is a separate value and needs the same
            // step.
            e->setTransform(e->transform() * QTransform::fromScale(s, s));
            h->setImageTransform(h->imageTransform() * QTransform::fromScale(s, s));
        }
        if (h) {
            h->setImageSelectedArea(e->selectedPhotoArea());
            // This step only sets the mark. A photo in mode 0 keeps the mark it has.
            if (e->contentMode() != 0)
                h->setEdited(true);
        }
        infos << e;
    }
    // The new list replaces the old one in one go, and the base class is then pointed at the
    // current page's new entry.
    m_printInfos = infos;
    syncCurrentPrintInfo();
}

void KRPreviewHolderImageListController::applyPrintInfo(const GBPrintInfo::Ptr &p)
{
    if (!p)
        return;
    if (const auto page = currentPreviewHolderImageController())
        page->applyPrintInfo(p);
    // Runs after the current page has taken the settings, and spreads them to the other photos and
    // the list.
    updateWithPrintInfo(p);
    // Applying ends the edit transaction's saved copy, as for every holder.
    KRPreviewHolderControllerBase::applyPrintInfo(printInfo());
}

void KRPreviewHolderImageListController::setPrinter(const std::shared_ptr<GBPrinter> &newPrinter)
{
    // Without an entry there are no settings to change, and even the base class is not told.
    const auto current = printInfo();
    if (!current)
        return;
    // Read before the base class takes the new printer, as the comparison needs the old one.
    const auto old = printer();
    KRPreviewHolderControllerBase::setPrinter(newPrinter);
    // Another object for the same printer keeps every placement.
    const bool different = old != newPrinter && (!old || !newPrinter || !old->isEqual(*newPrinter));
    if (!different)
        return;
    // The content mode goes back to 0 for each photo, because the old one was chosen for another
    // printer's paper.
    for (const auto &info : std::as_const(m_printInfos)) {
        info->setPrinter(newPrinter);
        info->setContentMode(0);
    }
    // The pages are given the new printer's settings first and are reset after that, so the reset
    // works on the new paper.
    updateWithPrintInfo(printInfo());
    const auto pages = m_visibleViewControllers;
    for (const auto &page : pages)
        page->resetImageTransform();
}

void KRPreviewHolderImageListController::update()
{
    // Pages beside the current one are not refreshed here.
    if (const auto page = currentPreviewHolderImageController())
        page->update();
}

void KRPreviewHolderImageListController::willStartEditing()
{
    KRPreviewHolderControllerBase::willStartEditing();
    // A drag has to move the photo and not the row. Holding the row still also keeps the current
    // page the same during the edit.
    if (m_scrollView)
        m_scrollView->setScrollEnabled(false);
}

void KRPreviewHolderImageListController::didFinishEditingSuccessfully(bool success)
{
    // Scrolling comes back whether the edit was kept or dropped.
    if (m_scrollView)
        m_scrollView->setScrollEnabled(true);
    KRPreviewHolderControllerBase::didFinishEditingSuccessfully(success);
}

void KRPreviewHolderImageListController::resetData()
{
    auto fresh = GBPrintInfo::defaultPhotoProfilePrintInfo();
    // The chosen printer survives the reset. Without a current entry the default settings are
    // taken as they are.
    if (const auto current = printInfo())
        fresh->setPrinter(current->printer());
    applyPrintInfo(fresh);
    KRPreviewHolderControllerBase::resetData();
}

namespace {

// Registers create and not a constructor, so the choice between the tablet and the phone class is
// made each time a holder is asked for.
const bool kPreviewHolderImageListRegistered = [] {
    KRPreviewHolderController::registerHolderClass(
        KRPreviewHolderController::ImageListClassName, &KRPreviewHolderImageListController::create);
    return true;
}();

} // namespace
