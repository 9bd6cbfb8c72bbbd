/*
 * Turns a document into a PDF by one of two routes, picked by needsOfficeConversion(). The web
 * view route loads the input into an own view, or takes the view it is already shown in, and
 * starts rendering once the content is there. The office route has a converter write a PDF into a
 * private folder, then moves it out and records its page size. Both routes end in
 * finishDocumentProcessing(), which lets go of the view, the converter and the folder. Callbacks
 * can come after a run has ended, so they check isStarted() before touching anything.
 */
#include "documents/Processors/KRHTMLDocumentProcessor.h"

#include "documents/DocumentInfos/KRDocumentInfoWebView.h"
#include "documents/DocumentInfos/KRFileDocumentInfo.h"
#include "documents/Processors/KRPrintProcessorsContext.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "foundation/KRAutoremovableFile.h"
#include "foundation/StringExtension.h"
#include "platform/Bundle.h"
#include "platform/RunLoop.h"
#include "platform/StandardPaths.h"
#include "platform/web/OfficeDocumentConverter.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include <poppler-qt6.h>

namespace {
// Registration happens during static initialization. The catalog keeps a plain pointer, so the
// descriptor is a function-local static that stays alive with the program.
const bool registeredKRHTMLDocumentProcessor = [] {
    static const KRDocumentProcessorClassOf<KRHTMLDocumentProcessor> processorClass;
    KRDocumentProcessorBase::registerDocumentProcessorClass(&processorClass);
    return true;
}();

// Without a primary screen the view still gets a usable layout size, 1024 by 768.
QRectF mainScreenBounds()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? QRectF(QPointF(0, 0), screen->size()) : QRectF(0, 0, 1024, 768);
}
} // namespace

// A kept view wins over the type: a workbook with a printable view answers false here and is
// rendered from that view.
bool KRHTMLDocumentProcessor::needsOfficeConversion(const KRDocumentInfo &documentInfo)
{
    const KRUTIPtr type = documentInfo.UTI();
    return type && (type->isMSOfficeUTI() || type->isRTFUTI()) && !KRDocumentInfoWebView::printableWebView(documentInfo);
}

KRDocumentInfoPtr KRHTMLDocumentProcessor::outputDocumentWithInputDocument(
    const KRDocumentInfoPtr &input, const KRProcessorsContext &context)
{
    // Null means this class offers no step for the input, so a context that is not a print context
    // ends here.
    const auto *printContext = dynamic_cast<const KRPrintProcessorsContext *>(&context);
    if (!printContext || !input || !printContext->isLocalWebViewRenderingEnabled()
        || !printContext->localWebViewRenderingAvailableForDocumentInfo(*input))
        return nullptr;
    // RTF has no other renderer: without a converter it is taken all the same, so that the run
    // ends saying what is missing.
    const KRUTIPtr type = input->UTI();
    // Each route asks for its own tool. Without a converter a spreadsheet is refused and RTF
    // accepted; an office document with a printable view needs web view support instead.
    if (needsOfficeConversion(*input) ? !platform::OfficeDocumentConverter::isAvailable() && !(type && type->isRTFUTI())
                                      : !platform::WebView::isAvailable())
        return nullptr;
    // Just the type and the ID are known at this point; the file is set when the run has produced
    // it.
    auto output = std::make_shared<KRFileDocumentInfo>();
    output->setMIMEType(QStringLiteral("application/pdf"));
    output->setID(input->ID());
    return output;
}

KRHTMLDocumentProcessor::KRHTMLDocumentProcessor(const KRDocumentProcessorClass *processorClass,
    const KRDocumentInfoPtr &input, const KRProcessorsContextPtr &context)
    : KRWebViewRenderingProcessor(processorClass, input, context)
{ }

KRHTMLDocumentProcessor::~KRHTMLDocumentProcessor()
{
    // A view shown elsewhere can outlive this object, so it must not keep it as its delegate.
    releaseWebView();
}

void KRHTMLDocumentProcessor::performDocumentProcessing()
{
    setState(platform::localizedString(QStringLiteral("cRenderingEllipsis")));
    const KRDocumentInfoPtr input = inputDocumentInfo();
    if (needsOfficeConversion(*input))
        return convertOfficeDocument();

    // A document already shown in a view is rendered from it, in a later pass.
    if (auto *shown = KRDocumentInfoWebView::printableWebView(*input)) {
        // m_ownWebView stays empty here, which is how releaseWebView() knows not to delete this
        // view.
        m_webView = shown;
        const std::weak_ptr<KRDocumentProcessorBase> weak = shared_from_this();
        platform::RunLoop::main()->perform([weak] {
            const auto self = std::static_pointer_cast<KRHTMLDocumentProcessor>(weak.lock());
            // By the time this pass comes, the run may have ended or rendering may already have an
            // operation; either way nothing is started.
            if (self && self->isStarted() && !self->operation())
                self->startRendering();
        });
        return;
    }

    m_ownWebView = std::make_unique<platform::WebView>(mainScreenBounds());
    m_ownWebView->setConfinedToDocument(true);
    // The delegate is set before loading so that no load report is missed. After a successful
    // start, control comes back through webViewDidFinishLoad() or webViewDidFailLoadWithError().
    m_ownWebView->setDelegate(this);
    m_webView = m_ownWebView.get();
    platform::ErrorPtr error;
    if (!input->loadToWebView(m_ownWebView.get(), &error))
        finishLaterWithError(error ? error : unknownError());
}

void KRHTMLDocumentProcessor::webViewDidFinishLoad(platform::WebView *view)
{
    // releaseWebView() clears m_webView, so a late report from a released view no longer matches.
    if (view == m_webView && isStarted())
        startRendering();
}

void KRHTMLDocumentProcessor::webViewDidFailLoadWithError(platform::WebView *view, const platform::ErrorPtr &)
{
    // The view's own error stays inside.
    if (view == m_webView && isStarted())
        finishLaterWithError(unknownError());
}

void KRHTMLDocumentProcessor::convertOfficeDocument()
{
    const KRDocumentInfoPtr input = inputDocumentInfo();
    const std::shared_ptr<KRFile> file = input->file();
    // A fresh UUID gives each conversion its own folder, so documents with equal names cannot
    // collide.
    const QString folder = platform::StandardPaths::temporaryDirectory() + QStringLiteral("/OfficeDocuments/")
        + MPExtension::generateUUID();
    const auto context = printContext();
    const std::shared_ptr<GBPrintInfo> printInfo = context ? context->printInfo() : nullptr;
    if (!file || file->path().isEmpty() || !printInfo || !platform::StandardPaths::makePrivateDirectory(folder))
        return finishLaterWithError(unknownError());
    m_conversionFolder = KRAutoremovableFile::fileWithPath(folder);
    // The UTI is not null here, because needsOfficeConversion() has already required one. The
    // file's own suffix is the fallback when the type has no extension.
    QString extension = input->UTI()->fileNameExtension();
    if (extension.isEmpty())
        extension = QFileInfo(file->path()).suffix();
    m_converter = std::make_unique<platform::OfficeDocumentConverter>();
    // A weak pointer lets the processor go away while the conversion runs; the callback then does
    // nothing.
    const std::weak_ptr<KRDocumentProcessorBase> weak = shared_from_this();
    m_converter->convert(
        file->path(), extension, folder, [weak](const QString &pdfPath, const platform::ErrorPtr &error) {
            const auto self = std::static_pointer_cast<KRHTMLDocumentProcessor>(weak.lock());
            if (!self || !self->isStarted())
                return;
            // The PDF moves next to the other spools; its folder goes.
            const QString spool = platform::StandardPaths::temporaryDirectory() + QLatin1Char('/')
                + MPExtension::generateUUID() + QStringLiteral(".pdf");
            std::optional<QRectF> page;
            if (error && error->domain() == platform::OfficeDocumentConverter::ErrorDomain
                && error->code() == platform::OfficeDocumentConverter::NoConverter) {
                // A missing converter keeps its own error so that the user can be told what to
                // install; other failures become the general one.
                self->setError(noConverterError());
            } else if (error || !QFile::rename(pdfPath, spool)) {
                self->setError(unknownError());
            } else {
                const auto pdf = KRAutoremovableFile::fileWithPath(spool);
                // The converter lays the document out on its own paper and margins: the output
                // records the page the PDF has.
                if ((page = firstPageRect(spool)))
                    self->setOutputFile(pdf, *page, *page);
                else
                    self->setError(unknownError());
            }
            // The folder is dropped after the rename, since the PDF lay inside it.
            self->m_conversionFolder.reset();
            self->finishDocumentProcessing();
        });
}

// Gives no value for a PDF that cannot be opened, is locked, has no pages or has a first page
// without area. An A4 page gives about 595 by 842.
std::optional<QRectF> KRHTMLDocumentProcessor::firstPageRect(const QString &pdfPath)
{
    const std::unique_ptr<Poppler::Document> document(Poppler::Document::load(pdfPath));
    if (!document || document->isLocked() || document->numPages() < 1)
        return std::nullopt;
    // The page is declared after the document, so it is destroyed first, while the document it
    // belongs to still exists.
    const std::unique_ptr<Poppler::Page> page(document->page(0));
    const QSizeF size = page ? page->pageSizeF() : QSizeF();
    if (size.isEmpty())
        return std::nullopt;
    return QRectF(QPointF(0, 0), size);
}

platform::ErrorPtr KRHTMLDocumentProcessor::noConverterError()
{
    return platform::makeError(platform::OfficeDocumentConverter::ErrorDomain,
        platform::OfficeDocumentConverter::NoConverter,
        platform::localizedString(QStringLiteral("cNoOfficeDocumentConverter")));
}

// The answer follows the route the input would take now: if a printable view has appeared for an
// office document since, the web view rules apply. The input must be set.
bool KRHTMLDocumentProcessor::outputDocumentInfoIsValid(
    const KRDocumentInfoPtr &output, const KRProcessorsContextPtr &context)
{
    // A converted document does not depend on the print settings' paper.
    if (needsOfficeConversion(*inputDocumentInfo()))
        return KRDocumentProcessorBase::outputDocumentInfoIsValid(output, context)
            && output->propertyForKey(PaperRectKey).isValid();
    return KRWebViewRenderingProcessor::outputDocumentInfoIsValid(output, context);
}

void KRHTMLDocumentProcessor::releaseWebView()
{
    // Another object may have taken over a shown view in the meantime; its delegate is left alone.
    if (m_webView && m_webView->delegate() == this)
        m_webView->setDelegate(nullptr);
    if (m_ownWebView) {
        // The delegate is already gone, so stopping the load cannot report back into this
        // processor.
        m_ownWebView->stopLoading();
        // It may be inside one of its own calls.
        m_ownWebView.release()->deleteLater();
    }
    m_webView.clear();
}

void KRHTMLDocumentProcessor::cancelDocumentProcessing()
{
    // Loading and conversion are stopped before the base class cancels, while the view and the
    // converter are still held; finishDocumentProcessing() gives up both.
    if (isStarted()) {
        if (m_webView)
            m_webView->stopLoading();
        if (m_converter)
            m_converter->cancel();
    }
    KRWebViewRenderingProcessor::cancelDocumentProcessing();
}

void KRHTMLDocumentProcessor::finishDocumentProcessing()
{
    releaseWebView();
    // This may be the converter's own report.
    if (m_converter)
        m_converter.release()->deleteLater();
    // The conversion callback has usually dropped the folder already; this covers runs that end
    // without it, such as cancelled ones.
    m_conversionFolder.reset();
    KRWebViewRenderingProcessor::finishDocumentProcessing();
}
