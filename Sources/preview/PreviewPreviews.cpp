#include "PreviewPreviews.h"
#include "Sources/jobs/KRiPhonePrintProgressBars.h"
#include "Sources/jobs/KRiPhonePrintProgressController.h"
#include "Sources/preview/GBImagePreviewView.h"
#include "Sources/preview/KRComplexContentPreviewController.h"
#include "Sources/preview/KRContentPreviewHolderController.h"
#include "Sources/preview/KRPreviewHolderControllerBase.h"
#include "Sources/preview/KRPreviewHolderImageController.h"
#include "Sources/preview/KRPreviewHolderImageListController.h"
#include "Sources/preview/KRPreviewHolderListController.h"
#include "Sources/preview/KRPreviewHolderPDFController.h"
#include "Sources/preview/KRScrollPDFSubviewController.h"
#include "Sources/preview/KRPreviewHolderRemoteDocumentController.h"
#include "Sources/preview/KRPreviewHolderSpooledDocumentController.h"
#include "Sources/preview/KRPreviewRequiredController.h"
#include "Sources/preview/KRWebView.h"
#include "Sources/preview/KRWorkbookPageConverter.h"
#include "Sources/preview/KRiPadContentPreviewController.h"
#include "Sources/preview/KRiPadTabSelectionViewController.h"
#include "Sources/preview/KRiPhoneContentPreviewController.h"
#include "Sources/preview/KRiPhoneTabSelectionViewController.h"
#include "Sources/printconfig/GBSettingTableViewController.h"
#include "Sources/printconfig/KRPrintConfigurationButtonTabBarItem.h"
#include "Sources/printconfig/KRPrintConfigurationPopoverController.h"
#include "Sources/printconfig/KRPrintConfigurationSettingGroups.h"
#include "Sources/printconfig/KRPrintConfigurationTabBar.h"
#include "Sources/printconfig/KRPrintSettingPageRangeTableViewController.h"
#include "Sources/printconfig/KRPrintSettingTabBarItemBase.h"
#include "Sources/printconfig/KRPrintSettingsTableViewSection.h"
#include "Sources/printconfig/KRiPadPrintConfigurationViewController.h"
#include "Sources/printconfig/KRiPhonePrintConfigurationViewController.h"
#include "Sources/printers/KRAddPrinterController.h"
#include "Sources/printers/KRAllPrintersListGuidanceViewController.h"
#include "Sources/printers/KRAllPrintersListViewController.h"
#include "Sources/printers/KRHomePrinterCell.h"
#include "Sources/printers/KRPrinterCellFactory.h"
#include "Sources/printers/KRPrinterSelectionButton.h"
#include "Sources/printers/KRPrintersListSearchBar.h"
#include "Sources/printers/KRPrintersListSearchViewController.h"
#include "Sources/printers/KRRefreshCell.h"
#include "Sources/printers/KRiPadHomePrinterSelectionButton.h"
#include "Sources/printers/PrintersPreviewSupport.h"
#include "Sources/settings/KRCrossPromoViewController.h"
#include "Sources/settings/KRDiagnosticViewController.h"
#include "Sources/settings/KRMSVCrossPromoMonitor.h"
#include "Sources/settings/KRRestrictionsViewController.h"
#include "Sources/settings/KRTonebridgeCrossPromoMonitor.h"
#include "Sources/settings/KRTuneYourAppController.h"
#include "Sources/settings/KRVendloCrossPromoMonitor.h"
#include "Sources/settings/KRWhatsNewPagesViewController.h"
#include "Sources/shell/KRApplicationMain.h"
#include "Sources/shell/KRContentSourceGadget.h"
#include "Sources/shell/KRContentSourcesGadgetsHolder.h"
#include "Sources/shell/KRHomeScreenGadgetsHolder.h"
#include "Sources/shell/KRMainGadgetsHolder.h"
#include "Sources/shell/KRWelcomeScreenController.h"
#include "Sources/shell/KRiPadHomeScreenController.h"
#include "Sources/ui/GBInformationViewController.h"
#include "Sources/ui/KRActivityIndicatorView.h"
#include "Sources/ui/KRButton.h"
#include "Sources/ui/KRCellBackgroundView.h"
#include "Sources/ui/KRColumnHolderViewController.h"
#include "Sources/ui/KRColumnViewController.h"
#include "Sources/ui/KRContentSourceTableViewCell.h"
#include "Sources/ui/KRFormattedButton.h"
#include "Sources/ui/KRGroupedTableViewUIBuilder.h"
#include "Sources/ui/KRIPadPseudoModalViewController.h"
#include "Sources/ui/KRLabelWithCopy.h"
#include "Sources/ui/KRLinkLabel.h"
#include "Sources/ui/KRNavigationController.h"
#include "Sources/ui/KRProgressBar.h"
#include "Sources/ui/KRProgressCell.h"
#include "Sources/ui/KRProgressView.h"
#include "Sources/ui/KRResizableTableViewCell.h"
#include "Sources/ui/KRSearchViewController.h"
#include "Sources/ui/KRTableViewController.h"
#include "Sources/ui/KRTextSizableTableViewCell.h"
#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/KRViewWithLabel.h"
#include "Sources/ui/KRViewWithTextAndLabel.h"
#include "Sources/ui/MPActivityView.h"
#include "Sources/ui/MPUIBuilder.h"
#include "Sources/ui/MPUIManager.h"
#include "Sources/ui/NavigationBarCustomHeight.h"
#include "Sources/ui/ScreenPreviewRegistry.h"
#include "Sources/ui/ScreenPreviewSupport.h"
#include "Sources/ui/ViewControllerFinderAdditions.h"
#include "Spoolcraft/PrintService/core/GBPaperDescriptionManager.h"
#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "Spoolcraft/PrintService/core/GBPrintJobState.h"
#include "Spoolcraft/PrintService/core/GBPrintServiceBase.h"
#include "Spoolcraft/PrintService/core/GBPrintersManager.h"
#include "documents/DocumentInfos/KRDocumentInfoWebView.h"
#include "documents/DocumentInfos/KRFileDocumentInfo.h"
#include "documents/DocumentInfos/KRMemoryDocumentInfo.h"
#include "documents/Loaders/KRDocumentLoader.h"
#include "documents/Types/KRUTI.h"
#include "foundation/KRFile.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/StandardPaths.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Animation.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>

namespace demo {

using namespace platform::ui;

namespace {

// A photo on its sheet as the print will show it, in a screen of its own.
void showPhotoPreview(Window &window, const QString &name)
{
    auto info = std::make_shared<GBPrintInfo>();
    info->setPaper(GBPaper(QStringLiteral("na_letter_8.5x11in"), QSizeF(612, 792), QRectF(18, 18, 576, 756)), false);
    info->setColorMode(
        name.endsWith(QLatin1String("grayscale")) ? QStringLiteral("monochrome") : QStringLiteral("color"));
    if (name.endsWith(QLatin1String("4x6")))
        info->setValue(
            QVariant::fromValue(*GBContentComposition::compositionWithName(QStringLiteral("4x6-composition"))),
            GBPrintInfo::ContentCompositionKey);
    if (name.endsWith(QLatin1String("two")))
        info->setNumberOfImages(2);
    const bool landscape = name == QLatin1String("preview-photo-letter");
    const QImage photo = demoPhoto(landscape);
    auto screen = std::make_shared<ViewController>();
    screen->setTitle(QObject::tr("Preview"));
    auto navigation = std::make_shared<NavigationController>(screen);
    showRoot(window, navigation);
    auto *preview = new GBImagePreviewView(photo, photo.size(), info, QSizeF(300, 300));
    preview->setAnimationEnabled(false);
    preview->setFrame(screen->view()->bounds());
    preview->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    screen->view()->addSubview(preview);
    if (name.endsWith(QLatin1String("fit")))
        preview->setEditMode(GBImagePreviewView::EditModeFit);
    // The photo's operations run on their own thread; the screenshot waits for the final photo.
    processEventsUntil([&] { return preview->didSetupImage() && !preview->isProcessingImage(); }, 10000);
    preview->layoutIfNeeded();
}

// A document as a content source hands it over: its title, type, pages and where it lives.
class DemoPreviewDocument : public KRDocumentInfo
{
public:
    DemoPreviewDocument(const QString &title, const QString &MIMEType, quint64 pages, const QUrl &URL = {})
        : m_pages(pages)
        , m_URL(URL)
    {
        setTitle(title);
        setUTI(KRUTI::UTIWithMIMEType(MIMEType));
        setMIMEType(MIMEType);
    }
    bool isValid() const override { return true; }
    bool isImageDocumentInfo() const override { return UTI() && UTI()->isImageUTI(); }
    bool isRemoteDocumentInfo() const override { return m_URL.isValid(); }
    QUrl documentURL() const override { return m_URL; }
    quint64 numberOfPages() const override { return m_pages; }

private:
    quint64 m_pages;
    QUrl m_URL;
};

// A download that stays where the screenshot wants it.
class DemoPreviewLoader : public KRDocumentLoader
{
public:
    bool isLoading() const override { return m_loading; }
    void loadDocument(const KRDocumentInfoPtr &) override { m_loading = true; }
    void loadDocuments(const QList<KRDocumentInfoPtr> &) override { m_loading = true; }
    void cancel() override { m_loading = false; }

private:
    bool m_loading = false;
};

class DemoPreviewLoaderClass : public KRDocumentLoaderClass
{
public:
    bool canLoadDocument(const KRDocumentInfoPtr &documentInfo) const override
    {
        return documentInfo && documentInfo->documentURL().scheme() == QLatin1String("demo");
    }
    std::shared_ptr<KRDocumentLoader> makeLoader() const override { return std::make_shared<DemoPreviewLoader>(); }
};

// A preview screen that shows its holder over its whole view, without the simple preview's coach mark.
class DemoPreviewHost : public KRContentPreviewHolderController
{
public:
    using KRContentPreviewHolderController::KRContentPreviewHolderController;
    // As a tablet's column it is the list beside the opened document, not a preview of 700 points.
    double controllerWidthInColumn() override { return 320; }
    void showPreviewHolder(KRPreviewHolderControllerPtr holder) override
    {
        KRContentPreviewHolderController::showPreviewHolder(std::move(holder));
        if (const auto shown = previewHolderController()) {
            shown->view()->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
            view()->addSubview(shown->view());
        }
    }
    // A document chosen in the list opens on top, as the device previews push it.
    // On a tablet the list stands in a column container, and the document opens in the next column.
    void previewHolderControllerWantToShowController(
        KRPreviewHolderController *, const std::shared_ptr<ViewController> &controller) override
    {
        if (!controller)
            return;
        m_shown = controller;
        if (KRColumnViewController *columns = ViewControllerFinderAdditions::columnViewController(this))
            columns->pushViewController(controller, this, false);
        else if (navigationController())
            navigationController()->pushViewController(controller, false);
    }
    ViewController *shownController() const { return m_shown.get(); }

private:
    std::shared_ptr<ViewController> m_shown;
};

// A preview screen hosting the holder its documents get: a list, a download or no preview; or
// the list's first document opened by a tap, through the preview factory.
void showPreviewHolder(Window &window, const QString &name)
{
    installDefaultBuilder();
    QList<KRDocumentInfoPtr> documents;
    const bool openFirst = name == QLatin1String("preview-list-document");
    if (name == QLatin1String("preview-list") || openFirst) {
        // The report is a real PDF, so that opening it shows its pages.
        auto report = std::make_shared<KRFileDocumentInfo>();
        report->setFile(KRFile::fileWithPath(writePhotoRowDemoPDF()));
        documents << report;
        documents << std::make_shared<DemoPreviewDocument>(QObject::tr("Harbour at dusk"), "image/jpeg", 1)
                  << std::make_shared<DemoPreviewDocument>(QObject::tr("Meeting minutes"),
                         "application/vnd.openxmlformats-officedocument.wordprocessingml.document", 3)
                  << std::make_shared<DemoPreviewDocument>(QObject::tr("Budget"), "application/vnd.ms-excel", 0)
                  << std::make_shared<DemoPreviewDocument>(QObject::tr("Read me"), "text/plain", 1);
    } else if (name == QLatin1String("preview-download")) {
        static const DemoPreviewLoaderClass loaderClass;
        KRDocumentLoader::registerLoaderClass(&loaderClass);
        documents << std::make_shared<DemoPreviewDocument>(
            QObject::tr("Travel itinerary"), "application/pdf", 0, QUrl(QStringLiteral("demo://files/itinerary.pdf")));
    } else {
        documents << std::make_shared<DemoPreviewDocument>(QObject::tr("Archive"), "application/zip", 0);
    }
    // The window's navigation controller keeps the screen.
    const auto screen = std::make_shared<DemoPreviewHost>(documents, nullptr);
    screen->setTitle(
        documents.size() > 1 ? QObject::tr("%1 documents").arg(documents.size()) : documents.first()->title());
    if (openFirst && MPUIBuilder::isTablet()) {
        window.setRootViewController(
            std::make_shared<KRColumnViewController>(std::make_shared<KRColumnHolderViewController>(screen)));
    } else if (name == QLatin1String("preview-download")) {
        // Opened from a source's list, as a download always is: Back leaves it while it loads.
        auto files = std::make_shared<ViewController>();
        files->setTitle(QObject::tr("Files"));
        auto navigation = std::make_shared<NavigationController>(files);
        showRoot(window, navigation);
        navigation->pushViewController(screen, false);
    } else {
        showRoot(window, std::make_shared<NavigationController>(screen));
    }
    window.layoutIfNeeded();
    if (auto remote
        = std::dynamic_pointer_cast<KRPreviewHolderRemoteDocumentController>(screen->previewHolderController())) {
        remote->documentLoaderDidChangeProgress(remote->documentLoader().get(), 0.42f, 3400000, remote->documentInfo());
    }
    if (auto list = std::dynamic_pointer_cast<KRPreviewHolderListController>(screen->previewHolderController());
        list && openFirst) {
        list->didSelectRowAtIndexPath(list->tableView(), IndexPath::forRow(0, 0));
        // The opened report renders through its spool first; the run waits for its pages.
        ViewController *top = screen->shownController();
        // The device's preview of one document holds its print preview within.
        std::shared_ptr<KRContentPreviewHolderController> inner;
        if (auto *complex = dynamic_cast<KRComplexContentPreviewController *>(top)) {
            inner = complex->printPreviewController();
            if (!inner)
                inner = complex->contentPreviewController();
        }
        auto *opened = inner ? inner.get() : dynamic_cast<KRContentPreviewHolderController *>(top);
        const auto pages = opened ? opened->previewHolderController() : nullptr;
        QElapsedTimer waited;
        waited.start();
        const auto spooled = std::dynamic_pointer_cast<KRPreviewHolderSpooledDocumentController>(pages);
        const auto shown = [&pages, &spooled] {
            if (!pages || pages->isErrorViewInstalled())
                return true;
            // A PDF is its own spool: its pages are there once the holder shows its PDF view.
            return spooled ? spooled->isPDFViewInstalled() : pages->canSwipePages();
        };
        while (!shown() && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (const auto pdf = spooled
                ? std::dynamic_pointer_cast<KRPreviewHolderPDFController>(spooled->PDFHolderController())
                : nullptr) {
            pdf->layoutViews();
            pdf->scrollView()->layoutSubviews();
            platform::ui::Animation::finishAll();
        }
        window.layoutIfNeeded();
    }
    // A single document renders through its spool first; the run waits for its answer.
    if (name == QLatin1String("preview-no-preview")) {
        const auto holder = std::dynamic_pointer_cast<KRPreviewHolderControllerBase>(screen->previewHolderController());
        processEventsUntil([&] { return !holder || holder->isErrorViewInstalled(); }, 5000);
    }
}

} // namespace

QStringList phonePreviewScreenNames()
{
    return { QStringLiteral("preview-phone"), QStringLiteral("preview-phone-fullscreen"),
        QStringLiteral("preview-phone-signin-alert") };
}

namespace {

// The printer the preview offers: on the local network, ready.
class PhonePreviewDemoPrintService : public PreviewPrintService<PhonePreviewDemoPrintService>
{
public:
    QString name() const override { return QStringLiteral("Model P"); }
    QString serialNumber() const override { return QStringLiteral("PHONE-PREVIEW-1"); }
    QString humanReadableName() const override { return QObject::tr("Living Room Printer"); }
    bool isAvailable() const override { return true; }
    bool isReady() const override { return true; }
    bool isAddedManually() const override { return true; }
};

// The photo on its paper, for a build where no photo holder is registered yet.
class PhonePreviewDemoHolder : public KRPreviewHolderControllerBase
{
public:
    PhonePreviewDemoHolder(const KRDocumentInfoList &documents, const GBPrintInfo::Ptr &printInfo, const QImage &photo)
        : KRPreviewHolderControllerBase(documents, printInfo)
        , m_photo(photo)
    { }
    bool isEditingSupported() const override { return true; }
    bool canBeOverlapped() const override { return false; }
    QString coachMarkID() const override { return QStringLiteral("KRContentPreviewCoachMarkID_image"); }
    GBImagePreviewView *photoView() const { return m_photoView; }

    void viewDidLoad() override
    {
        KRPreviewHolderControllerBase::viewDidLoad();
        m_photoView = new GBImagePreviewView(m_photo, m_photo.size(), printInfo(), QSizeF(300, 300));
        m_photoView->setAnimationEnabled(false);
        m_photoView->setFrame(view()->bounds());
        m_photoView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        view()->addSubview(m_photoView);
    }

private:
    QImage m_photo;
    GBImagePreviewView *m_photoView = nullptr;
};

} // namespace

// The preview a photo opens on a phone, with a printer chosen; its coach marks were seen before.
bool showPhonePreviewScreen(platform::ui::Window &window, const QString &name)
{
    if (!phonePreviewScreenNames().contains(name))
        return false;
    installDefaultBuilder();
    static const GBPrinter::Ptr printer
        = GBPrinter::printerWithPrintService(std::make_shared<PhonePreviewDemoPrintService>());
    GBPrintersManager::defaultManager().setCurrentPrinter(printer);
    KRCoachMarkViewController::setWasShown(true, QStringLiteral("KRContentPreviewCoachMarkID_image"));
    KRContentPreviewControllerBase::setSuggestionHintCounter(KRContentPreviewControllerBase::MaxSuggestionCount);

    const QImage photo = demoPhoto(false);
    const auto document = KRDocumentInfo::documentInfoWithUIImage(photo);
    // The phone's preview also with --idiom tablet, where the factory would make the tablet's.
    auto preview
        = std::dynamic_pointer_cast<KRiPhoneContentPreviewController>(KRContentPreviewController::previewForClass(
            KRContentPreviewController::iPhoneClassName, { document }, 0, nullptr));
    if (!preview)
        return false;
    preview->setSource(QStringLiteral("Photos"));
    std::shared_ptr<PhonePreviewDemoHolder> holder;
    if (!KRPreviewHolderController::isHolderClassRegistered(KRPreviewHolderController::ImageClassName)) {
        auto info = GBPrintInfo::defaultPhotoProfilePrintInfo();
        info->setPaper(GBPaper(QStringLiteral("na_index-4x6_4x6in"), QSizeF(288, 432), QRectF(0, 0, 288, 432)), false);
        holder = std::make_shared<PhonePreviewDemoHolder>(KRDocumentInfoList { document }, info, photo);
        preview->showPreviewHolder(holder);
    }
    auto navigation = std::make_shared<KRNavigationController>(preview);
    showRoot(window, navigation);
    if (holder) {
        // The photo's operations run on their own thread; the screenshot waits for the final photo.
        processEventsUntil(
            [&] {
                return !holder->photoView()
                    || (holder->photoView()->didSetupImage() && !holder->photoView()->isProcessingImage());
            },
            10000);
    } else {
        waitForPhotoHolder(preview->previewHolderController());
    }
    // After the photo's loading, which turns printing off while it runs.
    preview->setPrintEnabled(true);
    if (name == QLatin1String("preview-phone-fullscreen"))
        preview->toggleFullScreen();
    else if (name == QLatin1String("preview-phone-signin-alert"))
        preview->showActivationRequiredAlert();
    window.layoutIfNeeded();
    return true;
}

QStringList photoHolderScreenNames()
{
    return { QStringLiteral("preview-photo-holder") };
}

// The factory's holder for one photo, in a preview screen, once the photo is on its paper.
bool showPhotoHolderScreen(platform::ui::Window &window, const QString &name)
{
    if (!photoHolderScreenNames().contains(name))
        return false;
    installDefaultBuilder();
    auto photo = std::make_shared<KRImageDocumentInfo>();
    photo->setTitle(QObject::tr("Harbour at dusk"));
    photo->setUIImage(demoPhoto(false));
    const auto screen = std::make_shared<DemoPreviewHost>(QList<KRDocumentInfoPtr> { photo }, nullptr);
    screen->setTitle(photo->title());
    showRoot(window, std::make_shared<NavigationController>(screen));
    waitForPhotoHolder(screen->previewHolderController());
    window.layoutIfNeeded();
    return true;
}

void waitForPhotoHolder(const std::shared_ptr<KRPreviewHolderController> &shown)
{
    const auto holder = std::dynamic_pointer_cast<KRPreviewHolderImageController>(shown);
    // The picture is made on the image queue and handed over on the main loop.
    processEventsUntil(
        [&] {
            return !holder
                || (holder->previewView() && !holder->isProgressInstalled()
                    && !holder->previewView()->isProcessingImage());
        },
        10000);
}

// photo row and PDF pages

QStringList photoRowScreenNames()
{
    return { QStringLiteral("preview-photo-row"), QStringLiteral("preview-pdf"), QStringLiteral("preview-pdf-zoomed") };
}

// A short letter-sized report: a title, a chart and lines of text on each page.
QString writePhotoRowDemoPDF()
{
    const QString path = platform::StandardPaths::temporaryDirectory() + QStringLiteral("/Quarterly report.pdf");
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::Letter));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(72);
    QPainter painter(&writer);
    const QColor bars[] = { QColor(52, 120, 200), QColor(230, 140, 40), QColor(80, 170, 90) };
    for (int page = 0; page < 4; ++page) {
        if (page > 0)
            writer.newPage();
        painter.setPen(Qt::black);
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 26, QFont::Bold));
        painter.drawText(QRectF(60, 60, 492, 40), QObject::tr("Quarterly report, part %1").arg(page + 1));
        for (int bar = 0; bar < 6; ++bar)
            painter.fillRect(
                QRectF(80 + bar * 75, 320 - (bar * 37 + page * 23) % 180, 50, (bar * 37 + page * 23) % 180 + 20),
                bars[(bar + page) % 3]);
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 11));
        painter.setPen(QColor(60, 60, 60));
        for (int line = 0; line < 22; ++line)
            painter.drawText(QRectF(60, 380 + line * 16, 492, 16),
                QObject::tr("Sales in the region grew steadily through the quarter, line %1.").arg(line + 1));
    }
    painter.end();
    return path;
}

// The preview a content source opens: the factory's holder for several photos or for one PDF.
bool showPhotoRowScreen(platform::ui::Window &window, const QString &name)
{
    if (!photoRowScreenNames().contains(name))
        return false;
    installDefaultBuilder();
    QList<KRDocumentInfoPtr> documents;
    QString title;
    if (name == QLatin1String("preview-photo-row")) {
        for (int i = 0; i < 3; ++i) {
            auto photo = std::make_shared<KRImageDocumentInfo>();
            photo->setUIImage(demoPhoto(i % 2 == 1));
            documents << photo;
        }
        // The preview screen's own title, as the phone and tablet previews give it.
        title = platform::localizedString(QStringLiteral("cPreview"));
    } else {
        auto pdf = std::make_shared<KRFileDocumentInfo>();
        pdf->setFile(KRFile::fileWithPath(writePhotoRowDemoPDF()));
        documents << pdf;
        title = pdf->title();
    }
    const auto screen = std::make_shared<DemoPreviewHost>(documents, nullptr);
    screen->setTitle(title);
    showRoot(window, std::make_shared<NavigationController>(screen));
    window.layoutIfNeeded();
    if (const auto row
        = std::dynamic_pointer_cast<KRPreviewHolderImageListController>(screen->previewHolderController())) {
        row->scrollView()->layoutSubviews();
        // The photos are made on the image queue and handed over on the main loop.
        processEventsUntil(
            [&] {
                const auto page = row->currentPreviewHolderImageController();
                return page && page->previewView() && !page->isProgressInstalled()
                    && !page->previewView()->isProcessingImage();
            },
            10000);
    } else if (const auto spooled
        = std::dynamic_pointer_cast<KRPreviewHolderSpooledDocumentController>(screen->previewHolderController())) {
        // A PDF is its own spool: the pages come once the holder has looked at it.
        processEventsUntil([&] { return spooled->isPDFViewInstalled() || spooled->isErrorViewInstalled(); }, 10000);
        const auto pdf = std::dynamic_pointer_cast<KRPreviewHolderPDFController>(spooled->PDFHolderController());
        if (!pdf)
            return true;
        pdf->layoutViews();
        pdf->scrollView()->layoutSubviews();
        if (name == QLatin1String("preview-pdf-zoomed")) {
            // The first page zoomed onto the middle of its chart, as a pinch there leaves it.
            if (const auto sheet = std::dynamic_pointer_cast<KRScrollPDFSubviewController>(
                    pdf->scrollView()->currentVisiblePageViewController())) {
                const QRectF page = sheet->paperView()->pageView()->frame();
                const QSizeF slot = sheet->scrollView()->frame().size();
                const qreal width = page.width() * 0.45;
                const qreal height = width * slot.height() / slot.width();
                sheet->scrollView()->zoomToRect(
                    QRectF(page.center().x() - width / 2, page.y() + page.height() * 0.12, width, height), false);
                // Ended as a pinch ends, the page drawn anew at the zoom.
                sheet->scrollViewDidEndZooming(sheet->scrollView(), sheet->paperView(), sheet->zoomScale());
                // As the screen stands once the page number has had its time.
                pdf->pageNavigator()->hide(false);
            }
        }
        // The badge as it is right after a swipe: fully shown.
        platform::ui::Animation::finishAll();
    }
    window.layoutIfNeeded();
    return true;
}

// web-rendered documents

QStringList webDocumentScreenNames()
{
    return { QStringLiteral("preview-web-document"), QStringLiteral("preview-required"),
        QStringLiteral("preview-none") };
}

namespace {

// A text file of the demo in the private temporary folder.
KRDocumentInfoPtr webDocumentDemoFile(const QString &name, const QByteArray &text)
{
    const QString folder = demoFolder(QStringLiteral("demo-documents"));
    const QString path = folder + QLatin1Char('/') + name;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text);
    return KRDocumentInfo::documentInfoWithFile(KRFile::fileWithPath(path));
}

// The engine loads and draws on its own threads; the run waits for it, a few seconds at most.
void waitForWebDocument(const std::function<bool()> &done)
{
    waitForPage(done, 2500, 10000);
}

} // namespace

// A single document in the preview screen's holder, as the factory picks it for the document.
bool showWebDocumentScreen(platform::ui::Window &window, const QString &name)
{
    if (!webDocumentScreenNames().contains(name))
        return false;
    installDefaultBuilder();
    KRDocumentInfoPtr document;
    if (name == QLatin1String("preview-none")) {
        // A file that is not there any more.
        document = KRDocumentInfo::documentInfoWithFile(KRFile::fileWithPath(
            platform::StandardPaths::temporaryDirectory() + QStringLiteral("/demo-documents/Old minutes.txt")));
    } else {
        document = webDocumentDemoFile(QStringLiteral("Meeting notes.txt"),
            "Meeting notes\n\nAttendees: Ana, Bo, Chen\n\n1. Budget for the spring fair\n"
            "2. Posters and flyers: print 40 copies in colour\n3. Volunteers for Saturday\n\n"
            "Next meeting: Thursday at 6 pm in the library.\n");
    }
    const auto screen = std::make_shared<DemoPreviewHost>(QList<KRDocumentInfoPtr> { document }, nullptr);
    screen->setTitle(document->title().isEmpty() ? QObject::tr("Document") : document->title());
    showRoot(window, std::make_shared<NavigationController>(screen));
    const auto holder
        = std::dynamic_pointer_cast<KRPreviewHolderSpooledDocumentController>(screen->previewHolderController());
    if (!holder)
        return true;
    if (name == QLatin1String("preview-required")) {
        // What a document only the cloud service renders shows until the user asks; the local
        // rendering the holder decided on is called off first.
        holder->viewWillDisappear(false);
        holder->uninstallSpooledDocument();
        holder->uninstallProgress();
        holder->installPreviewRequired();
        holder->setupDocumentPageCount(0);
        if (auto *required = holder->previewRequiredController())
            required->setAllowPreview(true);
    } else if (name == QLatin1String("preview-none")) {
        // The holder finds the file gone without the engine.
        processEventsUntil([&] { return holder->isErrorViewInstalled(); }, 10000);
    } else {
        waitForWebDocument([&] {
            return holder->isWebViewInstalled() && !holder->webView()->isLoading() && !holder->isProgressInstalled();
        });
    }
    window.layoutIfNeeded();
    return true;
}

// sheet choice

QStringList tabSelectionScreenNames()
{
    return { QStringLiteral("tab-selection") };
}

namespace {

// What the office suite exports for a small household workbook of three sheets.
QString tabSelectionDemoExport()
{
    QString html = QStringLiteral("<html><head><style>td{font-family:sans-serif;font-size:13px;padding:4px 10px;"
                                  "border-bottom:1px solid #ddd}</style></head><body>");
    const char *sheets[] = { "Budget", "Groceries", "Travel" };
    for (int i = 0; i < 3; ++i) {
        html += QStringLiteral("<A NAME=\"table%1\"><h1>Sheet %2: <em>%3</em></h1></A><table>")
                    .arg(i)
                    .arg(i + 1)
                    .arg(QLatin1String(sheets[i]));
        const char *rows[][2] = { { "Rent", "950.00" }, { "Power", "64.20" }, { "Phone", "29.99" },
            { "Insurance", "41.50" }, { "Savings", "200.00" } };
        for (const auto &row : rows)
            html += QStringLiteral("<tr><td>%1</td><td align=right>%2</td></tr>")
                        .arg(QLatin1String(row[0]), QLatin1String(row[1]));
        html += QStringLiteral("</table>");
    }
    return html + QStringLiteral("</body></html>");
}

} // namespace

// The sheet choice of a workbook whose page was shown before: the kept view comes back as it was.
// The page is made from a sample export, so the screen shows without an office suite.
bool showTabSelectionScreen(platform::ui::Window &window, const QString &name)
{
    if (!tabSelectionScreenNames().contains(name))
        return false;
    installDefaultBuilder();
    const QString folder = demoFolder(QStringLiteral("demo-workbook"));
    QFile workbook(folder + QStringLiteral("/Household.xlsx"));
    if (workbook.open(QIODevice::WriteOnly | QIODevice::Truncate))
        workbook.write("PK");
    workbook.close();
    QFile page(folder + QLatin1Char('/') + KRWorkbookPageConverter::PageFileName);
    if (page.open(QIODevice::WriteOnly | QIODevice::Truncate))
        page.write(KRWorkbookPageConverter::tabbedPage(tabSelectionDemoExport()).toUtf8());
    page.close();
    const KRDocumentInfoPtr document = KRDocumentInfo::documentInfoWithFile(KRFile::fileWithPath(workbook.fileName()));

    KRWebView *shown = KRWebView::create(QRectF(0, 0, 320, 480));
    shown->setConfinedToDocument(true);
    shown->loadRequest(QUrl::fromLocalFile(page.fileName()));
    waitForWebDocument([shown] { return !shown->isLoading(); });
    KRDocumentInfoWebView::setWebView(*document, shown);

    const bool tablet = platform::Device::current().userInterfaceIdiom() == platform::Device::UserInterfaceIdiom::Pad;
    std::shared_ptr<KRTabSelectionViewController> screen;
    if (tablet)
        screen = std::make_shared<KRiPadTabSelectionViewController>(QList<KRDocumentInfoPtr> { document });
    else
        screen = std::make_shared<KRiPhoneTabSelectionViewController>(QList<KRDocumentInfoPtr> { document });
    if (tablet)
        showRoot(window, screen);
    else
        showRoot(window, std::make_shared<NavigationController>(screen));
    waitForWebDocument([] { return true; });
    return true;
}

// tablet preview

QStringList tabletPreviewScreenNames()
{
    return { QStringLiteral("tablet-preview-photo"), QStringLiteral("tablet-preview-pdf"),
        QStringLiteral("tablet-preview-pdf-hints"), QStringLiteral("tablet-printers-sheet") };
}

namespace {

// The printer the tablet preview offers: on the local network, ready, with its papers and settings.
class TabletPreviewDemoPrintService : public PreviewPrintService<TabletPreviewDemoPrintService>
{
public:
    QString name() const override { return QStringLiteral("Model T"); }
    QString serialNumber() const override { return QStringLiteral("TABLET-PREVIEW-1"); }
    QString humanReadableName() const override { return QObject::tr("Studio Printer"); }
    bool isAvailable() const override { return true; }
    bool isReady() const override { return true; }
    bool isAddedManually() const override { return true; }
    std::optional<QStringList> namesOfChangeableSettings() const override
    {
        return QStringList { "numberOfCopies", "colorMode", "paper-option", "media", "quality", "selectedPageRange",
            "orientation" };
    }

protected:
    std::optional<QList<GBPaper>> buildAvailablePapers() override
    {
        return QList<GBPaper> { GBPaper(QStringLiteral("na-letter"), QSizeF(612, 792), QRectF(18, 18, 576, 756)),
            GBPaper(QStringLiteral("iso-a4"), QSizeF(595, 842), QRectF(18, 18, 559, 806)),
            GBPaper(QStringLiteral("photo-4x6-10x15"), QSizeF(288, 432), QRectF(0, 0, 288, 432)) };
    }
};

} // namespace

// The tablet preview a content source opens, with a printer chosen; its coach marks were seen.
bool showTabletPreviewScreen(platform::ui::Window &window, const QString &name)
{
    if (!tabletPreviewScreenNames().contains(name))
        return false;
    installDefaultBuilder();
    // In the printers manager's list, so the printers sheet lists it.
    static const GBPrinter::Ptr printer
        = GBPrintersManager::defaultManager().registerPrintService(std::make_shared<TabletPreviewDemoPrintService>());
    GBPrintersManager::defaultManager().setCurrentPrinter(printer);
    KRContentPreviewControllerBase::setSuggestionHintCounter(KRContentPreviewControllerBase::MaxSuggestionCount);
    const bool hints = name.endsWith(QLatin1String("-hints"));
    const QSet<QString> seen { KRiPadContentPreviewController::PrinterSelectionHintName,
        KRiPadContentPreviewController::SwipePagesHintName, KRiPadContentPreviewController::PrintSettingsHintName };
    if (hints)
        platform::UserDefaults::standard().removeObjectForKey(KRCoachMarkViewController::ShownHintsKey);
    for (const QString &coachMark :
        { KRContentPreviewControllerBase::ImageCoachMarkID, KRContentPreviewControllerBase::DocumentCoachMarkID })
        KRCoachMarkViewController::setShownHints(hints ? QSet<QString>() : seen, coachMark);

    KRDocumentInfoPtr document;
    const bool pdfDocument = name.startsWith(QLatin1String("tablet-preview-pdf"));
    if (pdfDocument) {
        auto pdf = std::make_shared<KRFileDocumentInfo>();
        pdf->setFile(KRFile::fileWithPath(writePhotoRowDemoPDF()));
        document = pdf;
    } else {
        document = KRDocumentInfo::documentInfoWithUIImage(demoPhoto(true));
    }
    auto preview = std::dynamic_pointer_cast<KRiPadContentPreviewController>(
        KRContentPreviewController::printPreviewWithDocumentInfos({ document }, 0, nullptr));
    if (!preview)
        return false;
    preview->setSource(pdfDocument ? QStringLiteral("Documents") : QStringLiteral("Photos"));
    showRoot(window, preview);
    window.layoutIfNeeded();
    if (const auto spooled
        = std::dynamic_pointer_cast<KRPreviewHolderSpooledDocumentController>(preview->previewHolderController())) {
        // A PDF is its own spool: the pages come once the holder has looked at it.
        processEventsUntil([&] { return spooled->isPDFViewInstalled() || spooled->isErrorViewInstalled(); }, 10000);
        if (const auto pdf = std::dynamic_pointer_cast<KRPreviewHolderPDFController>(spooled->PDFHolderController())) {
            pdf->layoutViews();
            pdf->scrollView()->layoutSubviews();
        }
    } else {
        waitForPhotoHolder(preview->previewHolderController());
    }
    if (name == QLatin1String("tablet-printers-sheet")) {
        preview->contentPreviewToolbarControllerRequiresPrinterSelection(preview->toolbarController());
        QCoreApplication::processEvents();
    }
    platform::ui::Animation::finishAll();
    window.layoutIfNeeded();
    return true;
}

namespace {

bool showPreviewScreen(Window &window, const QString &name)
{
    if (name.startsWith(QLatin1String("preview-photo")))
        showPhotoPreview(window, name);
    else
        showPreviewHolder(window, name);
    return true;
}

} // namespace

} // namespace demo

void registerPreviewPreviews()
{
    auto &registry = ScreenPreviewRegistry::shared();
    registry.add(QStringLiteral("preview"),
        { QStringLiteral("preview-photo-letter"), QStringLiteral("preview-photo-letter-fit"),
            QStringLiteral("preview-photo-4x6"), QStringLiteral("preview-photo-grayscale"),
            QStringLiteral("preview-photo-two"), QStringLiteral("preview-list"), QStringLiteral("preview-download"),
            QStringLiteral("preview-no-preview"), QStringLiteral("preview-list-document") },
        &demo::showPreviewScreen);
    registry.add(QStringLiteral("preview"), demo::phonePreviewScreenNames(), &demo::showPhonePreviewScreen);
    registry.add(QStringLiteral("preview"), demo::photoHolderScreenNames(), &demo::showPhotoHolderScreen);
    registry.add(QStringLiteral("preview"), demo::photoRowScreenNames(), &demo::showPhotoRowScreen);
    registry.add(QStringLiteral("preview"), demo::webDocumentScreenNames(), &demo::showWebDocumentScreen);
    registry.add(QStringLiteral("preview"), demo::tabSelectionScreenNames(), &demo::showTabSelectionScreen);
    registry.add(QStringLiteral("preview"), demo::tabletPreviewScreenNames(), &demo::showTabletPreviewScreen);
    registry.setTabletOnly(demo::tabletPreviewScreenNames());
}
