/*
 * Checks the documents a cloud print job is given: images turned into one-page PDFs, and files
 * handed on as their bytes. The image tests write the result to disk and look at it with pdfinfo
 * and pdftoppm, so both tools must be installed. The helpers supply a small paper with unequal
 * side margins and an image of one colour, which lets single pixels show where the image lies. The
 * file name test works in the shared temporary folder, so it clears the image files there before
 * and after.
 */
#include "GBCPDocument.h"
#include "GBCPImageDocument.h"
#include "GBCPPDFDocument.h"

#include "Spoolcraft/PrintService/core/GBPrintingEnvironment.h"
#include "foundation/KRFile.h"

#include "TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QImage>

#include <gtest/gtest.h>

namespace {

// A paper of 200 x 100 points whose printable area is inset 10 on the left and 20 on the right.
std::shared_ptr<GBPrintInfo> cloudDocumentPrintInfo(quint64 orientation = 0)
{
    auto info = std::make_shared<GBPrintInfo>();
    // The printable area spans x from 10 to 180 and y from 5 to 95. The side margins differ so
    // that mixing up left and right, or adding one to the other, shows in the result.
    info->setPaper(GBPaper(QStringLiteral("custom_200x100pt"), QSizeF(200, 100), QRectF(10, 5, 170, 90)), false);
    info->setPrintOrientation(orientation);
    return info;
}

std::shared_ptr<GBPrintableContent> cloudDocumentImageContent(const QColor &colour)
{
    // At 4:3 the image does not have the shape of the 170 x 90 printable area. Being one colour,
    // it shows which area is covered, but not whether the picture was stretched or cropped to fit.
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(colour);
    auto content = std::make_shared<GBPrintableContent>();
    content->setImageContent(image);
    return content;
}

void removeCloudImageFiles()
{
    QDir folder(GBPrintingEnvironment::environment().temporaryFolderPath());
    // The pattern limits the removal to image documents, as other files may live in this shared
    // folder.
    for (const QString &name : folder.entryList({ QStringLiteral("Image*.pdf") }, QDir::Files))
        folder.remove(name);
}

TEST(GBCPImageDocumentTest, TheMediaBoxFollowsTheOrientation)
{
    // Orientation 1 swaps the sides of the paper, 200 x 100 to 100 x 200, while the origin stays
    // at zero.
    const struct
    {
        quint64 orientation;
        QRectF media;
    } cases[] = { { 0, QRectF(0, 0, 200, 100) }, { 1, QRectF(0, 0, 100, 200) } };
    for (const auto &c : cases) {
        auto document = GBCPImageDocument::documentWithImagePrintableContent(
            cloudDocumentImageContent(Qt::red), cloudDocumentPrintInfo(c.orientation));
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(document->mediaBox(), c.media) << c.orientation;
        // As a reader sees the file.
        const QString folder = testsupport::freshFolder(QStringLiteral("cloud-image-media"));
        const QString path = folder + QStringLiteral("/page.pdf");
        ASSERT_TRUE(testsupport::writeFile(path, document->data()));
        const auto info = testsupport::runProcess(QStringLiteral("pdfinfo"), { path });
        ASSERT_TRUE(info.ok) << info.err.constData();
        // The tool pads its columns with blanks; simplified() reduces each run to one, so the line
        // reads "Page size: 200 x 100 pts" and can be matched as text.
        EXPECT_TRUE(info.out.simplified().contains(QStringLiteral("Page size: %1 x %2 pts")
                                          .arg(c.media.width())
                                          .arg(c.media.height())
                                          .toUtf8()))
            << info.out.constData();
        EXPECT_TRUE(info.out.simplified().contains("Pages: 1"));
    }
}

TEST(GBCPImageDocumentTest, WithUnequalMarginsTheImageFillsThePrintableAreaOnly)
{
    auto document = GBCPImageDocument::documentWithImagePrintableContent(
        cloudDocumentImageContent(Qt::red), cloudDocumentPrintInfo());
    ASSERT_NE(document, nullptr);
    const QString folder = testsupport::freshFolder(QStringLiteral("cloud-image-margins"));
    const QString path = folder + QStringLiteral("/page.pdf");
    ASSERT_TRUE(testsupport::writeFile(path, document->data()));
    // At 72 dots per inch one pixel is one point, so the positions probed below are paper
    // coordinates. With -singlefile no page number is added to the name, and the output is
    // page.png.
    const auto raster = testsupport::runProcess(QStringLiteral("pdftoppm"),
        { QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), QStringLiteral("-singlefile"), path,
            folder + QStringLiteral("/page") });
    ASSERT_TRUE(raster.ok) << raster.err.constData();
    const QImage page(folder + QStringLiteral("/page.png"));
    // Confirms the scale of one pixel per point on which the probes rely.
    ASSERT_EQ(page.size(), QSize(200, 100));
    const auto isRed = [&](int x, int y) {
        const QColor colour = page.pixelColor(x, y);
        // The limits leave room for small colour shifts from rendering, while white paper fails on
        // its green and blue.
        return colour.red() > 200 && colour.green() < 60 && colour.blue() < 60;
    };
    // The image starts at the printable area's left edge (not moved by the right margin) and
    // stops at its right edge.
    EXPECT_FALSE(isRed(7, 50));
    // The left edge is at 10, between the probes at 7 and 12, and the right edge at 180, between
    // 177 and 182. An image moved by the right margin would start at 20 or later and miss this
    // point.
    EXPECT_TRUE(isRed(12, 50));
    EXPECT_TRUE(isRed(177, 50));
    EXPECT_FALSE(isRed(182, 50));
    // The same for the height: the edges at 5 and 95 lie between 2 and 7 and between 93 and 97.
    // Probes keep off the edge itself, where a blended pixel could go either way.
    EXPECT_FALSE(isRed(100, 2));
    EXPECT_TRUE(isRed(100, 7));
    EXPECT_TRUE(isRed(100, 93));
    EXPECT_FALSE(isRed(100, 97));
}

TEST(GBCPImageDocumentTest, EachImageTakesTheNextFreeFileName)
{
    // A file left by an earlier run would shift the names: with Image.pdf present, the first
    // document could not take it.
    removeCloudImageFiles();
    const QString folder = GBPrintingEnvironment::environment().temporaryFolderPath();
    auto first = GBCPImageDocument::documentWithImagePrintableContent(
        cloudDocumentImageContent(Qt::red), cloudDocumentPrintInfo());
    auto second = GBCPImageDocument::documentWithImagePrintableContent(
        cloudDocumentImageContent(Qt::blue), cloudDocumentPrintInfo());
    // A name another writer holds already is not taken.
    ASSERT_TRUE(testsupport::writeFile(folder + QStringLiteral("/Image_1.pdf"), "held by another job"));
    // The name is chosen when the URL is first asked for, not when the document is made.
    // Image_1.pdf was written after both documents existed, and still the second has to pass over
    // it: Image.pdf is taken by now, Image_1.pdf is held, so it gets Image_2.pdf.
    EXPECT_EQ(first->documentURL().toLocalFile(), folder + QStringLiteral("/Image.pdf"));
    EXPECT_EQ(second->documentURL().toLocalFile(), folder + QStringLiteral("/Image_2.pdf"));
    EXPECT_EQ(testsupport::readFile(folder + QStringLiteral("/Image_1.pdf")), "held by another job");
    EXPECT_EQ(testsupport::readFile(folder + QStringLiteral("/Image_2.pdf")), second->data());
    // Asked again, the same file.
    EXPECT_EQ(first->documentURL().toLocalFile(), folder + QStringLiteral("/Image.pdf"));
    // Only the bits for other users are masked out and compared, so the test says nothing about
    // the owner or the group.
    EXPECT_EQ(QFile(folder + QStringLiteral("/Image.pdf")).permissions() & (QFile::ReadOther | QFile::WriteOther),
        QFile::Permissions());
    // A failed assertion above skips this call; the one at the start then clears the files on the
    // next run.
    removeCloudImageFiles();
}

TEST(GBCPDocumentTest, FilesAreReadOnEveryCallPDFsOnce)
{
    const QString folder = testsupport::freshFolder(QStringLiteral("cloud-documents"));
    const QString path = folder + QStringLiteral("/file.docx");
    ASSERT_TRUE(testsupport::writeFile(path, "first"));
    auto content = std::make_shared<GBPrintableContent>();
    content->setContentFile(KRFile::fileWithPath(path));
    // The file name and the MIME type both say docx, so the format checked below does not show
    // which of them decides it.
    content->setContentMIMEType(
        QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document"));
    auto file = GBCPDocument::documentWithFilePrintableContent(content, cloudDocumentPrintInfo());
    // Made from the same docx content on purpose: this class reports pdf whatever the content's
    // type, and hands on the bytes without requiring them to be a PDF.
    auto pdf = GBCPPDFDocument::documentWithFilePrintableContent(content, cloudDocumentPrintInfo());
    ASSERT_NE(file, nullptr);
    ASSERT_NE(pdf, nullptr);
    EXPECT_EQ(file->format(), "docx");
    EXPECT_EQ(pdf->format(), "pdf");
    EXPECT_EQ(file->data(), "first");
    // Asked before the file is rewritten, so the document has its bytes by then; getting "first"
    // again afterwards shows that it kept them.
    EXPECT_EQ(pdf->data(), "first");
    ASSERT_TRUE(testsupport::writeFile(path, "second"));
    EXPECT_EQ(file->data(), "second");
    EXPECT_EQ(pdf->data(), "first");
    // Compares pointers, so the document must hold the very content it was given, not an equal
    // copy.
    EXPECT_EQ(file->printableContent(), content);

    // A content without a file, or without an image, makes no document.
    auto empty = std::make_shared<GBPrintableContent>();
    // The makers answer null here, so callers have to check the result before using it.
    EXPECT_EQ(GBCPDocument::documentWithFilePrintableContent(empty, cloudDocumentPrintInfo()), nullptr);
    EXPECT_EQ(GBCPPDFDocument::documentWithFilePrintableContent(empty, cloudDocumentPrintInfo()), nullptr);
    EXPECT_EQ(GBCPImageDocument::documentWithImagePrintableContent(empty, cloudDocumentPrintInfo()), nullptr);
}

} // namespace
