/*
 * Chooses the kind of document to produce for preview and for print, from the input's type and the
 * selected printer. Both choices start with the input itself as the output and replace it only
 * where a rule of the printer's branch applies; the first matching printer kind decides. A
 * replacement carries a type but no content, and takes over the input's ID on the way out.
 */
#include "documents/Factory/KRDocumentInfoFactory.h"

#include "documents/Factory/KRPrinterKinds.h"
#include "documents/Types/KRUTIGroup.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"

namespace {

const QString PDF = QStringLiteral("application/pdf");

KRDocumentInfoPtr newOfType(const QString &MIMEType)
{
    auto info = KRDocumentInfo::documentInfo();
    info->setMIMEType(MIMEType);
    return info;
}

// Whether a web view or saved page may become one HTML file with embedded images.
bool canEmbed(const KRDocumentInfoPtr &input)
{
    return input->canBeConvertedToHTMLWithEmbeddedImages();
}

// Without a type every question here answers no, so a document of unknown type passes through both
// choices unchanged.
struct Types
{
    explicit Types(const KRUTIPtr &u)
        : uti(u)
    { }
    KRUTIPtr uti;
    bool is(const KRUTIPtr &other) const { return uti && uti->isEqualToUTI(other); }
    bool excel() const { return uti && uti->isMSExcelUTI(); }
    bool office() const { return uti && uti->isMSOfficeUTI(); }
    bool image() const { return uti && uti->isImageUTI(); }
    bool plainText() const { return uti && uti->isPlainTextUTI(); }
    bool html() const { return uti && uti->isHTMLUTI(); }
    bool rtf() const { return uti && uti->isRTFUTI(); }
    bool webView() const { return is(KRUTI::UIWebViewUTI()); }
    bool savedPage() const { return is(KRUTI::directoryHTMLUTI()); }
    bool notes() const { return is(KRUTI::UTIWithMIMEType(QStringLiteral("text/evernote"))); }
};

// The shared ID ties the output to the document it is made from. When the output is the input
// itself, this changes nothing.
KRDocumentInfoPtr withInputID(KRDocumentInfoPtr output, const KRDocumentInfoPtr &input)
{
    if (output && input)
        output->setID(input->ID());
    return output;
}

} // namespace

std::shared_ptr<KRDocumentInfoFactory> KRDocumentInfoFactory::documentInfoFactory()
{
    return std::make_shared<KRDocumentInfoFactoryProduction>();
}

std::shared_ptr<KRPrintProcessorsContext> KRDocumentInfoFactory::printProcessorsContext() const
{
    auto context = std::make_shared<KRPrintProcessorsContext>();
    context->setExternalRenderingEnabled(true);
    context->setLocalWebViewRenderingEnabled(true);
    return context;
}

bool KRDocumentInfoFactory::isExternalRenderingAvailable() const
{
    // The context comes from the virtual method, so a derived factory's settings decide the
    // answer.
    return printProcessorsContext()->isExternalRenderingAvailable();
}

std::shared_ptr<KRPrintProcessorsContext> KRDocumentInfoFactoryProduction::printProcessorsContext() const
{
    auto context = KRDocumentInfoFactory::printProcessorsContext();
    auto group = KRUTIGroup::MSWordUTIGroup();
    // PowerPoint types join the Word group, and external rendering is then limited to that one
    // group.
    group->addUTIs(KRUTIGroup::MSPowerPointUTIGroup()->UTIs());
    context->setUTIsExternalRenderingIsEnabledFor(group);
    return context;
}

KRDocumentInfoPtr KRDocumentInfoFactoryProduction::previewOutputDocumentInfoForInputDocumentInfo(
    const KRDocumentInfoPtr &input, const std::shared_ptr<GBPrintInfo> &printInfo) const
{
    if (!input)
        return nullptr;
    const Types t(input->UTI());
    const auto printer = printInfo ? printInfo->printer() : nullptr;
    KRDocumentInfoPtr output = input;
    if (KRPrinterKinds::isCloudSelected(printer)) {
        if (t.excel() || t.webView() || t.savedPage() || t.rtf())
            output = newOfType(PDF);
    } else if (KRPrinterKinds::isMSVPrinter(printer)) {
        // A live web view needs a new document even when its images can be embedded. A saved page
        // already has the wanted type, so it can serve as its own output.
        if (t.webView())
            output = canEmbed(input) ? newOfType(KRUTI::directoryHTMLUTI()->MIMEType()) : newOfType(PDF);
        else if (t.savedPage())
            output = canEmbed(input) ? input : newOfType(PDF);
        else if (t.notes())
            output = newOfType(PDF);
    } else if (KRPrinterKinds::isWiFiPrinter(printer)) {
        if (t.office() || t.savedPage() || t.webView() || t.plainText() || t.html() || t.rtf())
            output = newOfType(PDF);
    } else if (t.webView()) {
        output = newOfType(PDF);
    }
    return withInputID(output, input);
}

KRDocumentInfoPtr KRDocumentInfoFactoryProduction::printOutputDocumentInfoForInputDocumentInfo(
    const KRDocumentInfoPtr &input, const std::shared_ptr<GBPrintInfo> &printInfo) const
{
    if (!input)
        return nullptr;
    const Types t(input->UTI());
    const auto printer = printInfo ? printInfo->printer() : nullptr;
    KRDocumentInfoPtr output = input;
    if (KRPrinterKinds::isCloudSelected(printer)) {
        // Printing also converts images and notes, which the preview for the same printer leaves
        // as they are.
        if (t.webView() || t.image() || t.rtf() || t.excel() || t.savedPage() || t.notes())
            output = newOfType(PDF);
    } else if (KRPrinterKinds::isWiFiPrinter(printer)) {
        // The copy keeps the image's type but is a separate object. Returning the input would mean
        // that nothing has to be produced.
        if (t.image())
            output = input->copy();
        else if (t.office() || t.savedPage() || t.webView() || t.plainText() || t.html() || t.rtf() || t.notes())
            output = newOfType(PDF);
    } else if (KRPrinterKinds::isMSRPrinter(printer)) {
        // A page whose images can be embedded becomes a single HTML file here, where the preview
        // for an MSV printer asks for the saved-page type.
        if (t.webView() || t.savedPage())
            output = canEmbed(input) ? newOfType(QStringLiteral("text/html")) : newOfType(PDF);
        else if (t.image())
            output = newOfType(QStringLiteral("image/jpeg"));
        else if (t.notes())
            output = newOfType(PDF);
    }
    // Printers outside the three branches get the input unchanged, whatever its type.
    return withInputID(output, input);
}
