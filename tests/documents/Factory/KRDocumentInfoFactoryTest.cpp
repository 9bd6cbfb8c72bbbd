/*
 * Checks what a document info factory hands back for previewing and for printing, given an input
 * document and a printer kind, and which icons stand for the document types. The first test builds
 * print infos around fake print services and passes a photo, web pages, text and slides through
 * one factory. It tells a document that is passed through, which is the same pointer, from a
 * converted one, which is recognised by its type. The other two tests call static functions of the
 * thumbnail factory, first for image names and then for the images themselves.
 */
#include "documents/Factory/KRDocumentInfoFactory.h"
#include "documents/DocumentInfos/KRFileDocumentInfo.h"
#include "documents/Factory/KRDocumentInfoThumbnailFactory.h"
#include "documents/SavedPages/KRHTMLInfo.h"
#include "foundation/MIMETypeStringExtension.h"

#include "../../Spoolcraft/PrintService/core/PrintServiceFakes.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"

#include <gtest/gtest.h>

namespace {

// An empty service type leaves the print info without a printer, which gives the "other" case
// below. Otherwise the fake services differ in nothing but their type, so the type alone sets the
// printers apart.
std::shared_ptr<GBPrintInfo> printInfoFor(const QString &serviceType)
{
    auto info = std::make_shared<GBPrintInfo>();
    if (!serviceType.isEmpty())
        info->setPrinter(GBPrinter::printerWithPrintService(std::make_shared<FakePrintService>(serviceType, "S1")));
    return info;
}

// Makes a new object on each call, even for the same MIME type, so a test that compares pointers
// has to keep the one it passed in.
KRDocumentInfoPtr ofType(const QString &MIMEType)
{
    auto info = std::make_shared<KRFileDocumentInfo>();
    info->setMIMEType(MIMEType);
    return info;
}

} // namespace

TEST(KRDocumentInfoFactoryTest, OutputsPerPrinterKind)
{
    const auto factory = KRDocumentInfoFactory::documentInfoFactory();
    const auto wifi = printInfoFor(GBPrintService::TRAKPrintServiceType);
    const auto cloud = printInfoFor(GBPrintService::GBCPPrintServiceType);
    const auto location = printInfoFor(GBPrintService::MSRPrintServiceType);
    const auto other = printInfoFor({});

    const auto photo = ofType("image/jpeg");
    // Comparing shared pointers compares addresses, so this holds only if the factory returns the
    // very object it was given. Printing the same photo on the same printer must give a separate
    // object that keeps the ID and the type.
    EXPECT_EQ(factory->previewOutputDocumentInfoForInputDocumentInfo(photo, wifi), photo);
    const auto printCopy = factory->printOutputDocumentInfoForInputDocumentInfo(photo, wifi);
    EXPECT_NE(printCopy, photo);
    EXPECT_EQ(printCopy->ID(), photo->ID());
    EXPECT_TRUE(printCopy->typeIsEqual(*photo));
    EXPECT_EQ(factory->printOutputDocumentInfoForInputDocumentInfo(photo, location)->MIMEType(), "image/jpeg");
    EXPECT_TRUE(factory->printOutputDocumentInfoForInputDocumentInfo(photo, cloud)->UTI()->isPDFUTI());

    auto page = std::make_shared<KRWebViewInfo>();
    const auto pagePreview = factory->previewOutputDocumentInfoForInputDocumentInfo(page, cloud);
    EXPECT_TRUE(pagePreview->UTI()->isPDFUTI());
    EXPECT_EQ(pagePreview->ID(), page->ID());
    // A missing printer does not stop the conversion of a web page for preview, whereas slides
    // without a printer are printed unconverted further down.
    EXPECT_TRUE(factory->previewOutputDocumentInfoForInputDocumentInfo(page, other)->UTI()->isPDFUTI());
    const auto text = ofType("text/plain");
    EXPECT_EQ(factory->previewOutputDocumentInfoForInputDocumentInfo(text, cloud), text);

    auto saved = std::make_shared<KRHTMLInfo>();
    // Both expectations on the HTML page have to come before the setter, which changes this same
    // object: with the flag off, the same page and printer give a PDF.
    EXPECT_EQ(factory->printOutputDocumentInfoForInputDocumentInfo(saved, location)->MIMEType(), "text/html");
    EXPECT_EQ(factory->previewOutputDocumentInfoForInputDocumentInfo(saved, location), saved);
    saved->setCanBeConvertedToHTMLWithEmbeddedImages(false);
    EXPECT_TRUE(factory->printOutputDocumentInfoForInputDocumentInfo(saved, location)->UTI()->isPDFUTI());

    const auto slides = ofType("application/vnd.ms-powerpoint");
    EXPECT_TRUE(factory->previewOutputDocumentInfoForInputDocumentInfo(slides, wifi)->UTI()->isPDFUTI());
    EXPECT_EQ(factory->previewOutputDocumentInfoForInputDocumentInfo(slides, cloud), slides);
    EXPECT_EQ(factory->printOutputDocumentInfoForInputDocumentInfo(slides, other), slides);

    // External rendering only for Word and PowerPoint.
    const auto context = factory->printProcessorsContext();
    EXPECT_TRUE(context->isExternalRenderingEnabled());
    // Pins the size of the set, so adding or removing a single type fails here even while
    // rendering stays enabled.
    EXPECT_EQ(context->UTIsExternalRenderingIsEnabledFor()->UTIs().size(), 5);
}

TEST(KRDocumentInfoFactoryTest, TypeIconNames)
{
    // Sizes 0 and 1 give the plain name, and size 2 appends "_big".
    EXPECT_EQ(KRDocumentInfoThumbnailFactory::imageNameForDocumentType(MPDocumentTypeRTF, 1), "attachment_txt");
    EXPECT_EQ(
        KRDocumentInfoThumbnailFactory::imageNameForDocumentType(MPDocumentTypeAppleFile, 0), "attachment_generic");
    EXPECT_EQ(KRDocumentInfoThumbnailFactory::imageNameForDocumentType(MPDocumentTypePDF, 2), "attachment_pdf_big");
    EXPECT_EQ(KRDocumentInfoThumbnailFactory::imageNameForDocumentInfo(KRWebViewInfo(), 2), "attachment_html_big");
    EXPECT_EQ(KRDocumentInfoThumbnailFactory::imageNameForDocumentInfo(*ofType("image/png"), 1), "attachment_image");
    EXPECT_EQ(
        KRDocumentInfoThumbnailFactory::imageNameForDocumentInfo(*ofType("application/msword"), 1), "attachment_doc");
}

TEST(KRDocumentInfoFactoryTest, EveryTypeAndSizeHasAnIcon)
{
    // Walks raw type numbers, so a type numbered above 10 goes unchecked until this bound is
    // raised.
    for (unsigned int type = 0; type <= 10; ++type) {
        const QImage small = KRDocumentInfoThumbnailFactory::imageForDocumentType(type, 0);
        const QImage big = KRDocumentInfoThumbnailFactory::imageForDocumentType(type, 2);
        ASSERT_FALSE(small.isNull()) << type;
        ASSERT_FALSE(big.isNull()) << type;
        EXPECT_EQ(KRDocumentInfoThumbnailFactory::imageForDocumentType(type, 1), small) << type;
        // Drawn for two pixels per point; the large one is twice the small one.
        EXPECT_EQ(small.devicePixelRatio(), 2.0) << type;
        // Sizes are compared in points, that is pixels divided by the device pixel ratio: a small
        // icon of 60 pixels at ratio 2 measures 30 points, so the large one must measure 60.
        EXPECT_EQ(big.deviceIndependentSize(), small.deviceIndependentSize() * 2) << type;
    }
    // The loop above would also pass if one picture served for all types; this comparison would
    // not.
    EXPECT_NE(KRDocumentInfoThumbnailFactory::imageForDocumentType(MPDocumentTypePDF, 0),
        KRDocumentInfoThumbnailFactory::imageForDocumentType(MPDocumentTypeMSWord, 0));
    // The first element is converted explicitly so that the braced list has a single element type.
    // The unknown MIME type covers the fallback: it too must yield an image.
    for (const auto &info : { KRDocumentInfoPtr(std::make_shared<KRWebViewInfo>()), ofType("image/png"),
             ofType("application/msword"), ofType("application/x-unknown") }) {
        for (const int size : { 0, 2 })
            EXPECT_FALSE(KRDocumentInfoThumbnailFactory::imageForDocumentInfo(*info, size).isNull())
                << info->MIMEType().toStdString() << " " << size;
    }
}
