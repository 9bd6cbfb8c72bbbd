/*
 * Checks how the documents of a print job are made ready for upload. Several tests wrap an
 * in-memory document in KRAdjustedMSVDocument and read back its title and URL: the title is
 * cleaned, given an extension, cut to a limit and numbered among its siblings, and the URL becomes
 * a link in a temporary folder that goes with the wrapper. File and image documents are made from
 * printable content instead, and the image's PDF is rasterised and probed at single pixels. Links
 * and rendered images share the platform's temporary directory, so leftovers there can change
 * results.
 */
#include "KRAdjustedMSVDocument.h"
#include "KRMSVFileDocument.h"
#include "KRMSVImageDocument.h"

#include "Spoolcraft/PrintService/core/GBPrintableContent.h"
#include "foundation/KRFile.h"
#include "platform/StandardPaths.h"

#include "TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// A document of the job as the print service made it.
class UploadTestDocument : public KRMSVDocument
{
public:
    // Holds plain values and hands them back unchanged, so a difference that a test sees comes
    // from the wrapper around it.
    UploadTestDocument(QUrl url, QString MIMEType, QString title)
        : m_url(std::move(url))
        , m_MIMEType(std::move(MIMEType))
        , m_title(std::move(title))
    { }
    QUrl documentURL() override { return m_url; }
    void setDocumentURL(const QUrl &url) override { m_url = url; }
    QString MIMEType() const override { return m_MIMEType; }
    void setMIMEType(const QString &MIMEType) override { m_MIMEType = MIMEType; }
    QString title() override { return m_title; }
    void setTitle(const QString &title) override { m_title = title; }

private:
    QUrl m_url;
    QString m_MIMEType;
    QString m_title;
};

// A file of that name with a few bytes in a fresh folder.
QUrl uploadTestFile(const QString &name)
{
    // The bytes are a bare PDF header, enough where names, types and links are compared. The check
    // on writing is EXPECT because ASSERT works only in functions that return void.
    const QString path = testsupport::freshFolder(QStringLiteral("msv-upload")) + QLatin1Char('/') + name;
    EXPECT_TRUE(testsupport::writeFile(path, "%PDF-1.4 test"));
    return QUrl::fromLocalFile(path);
}

// The flag is true for a public name, which gets percent-encoded, and false for an enterprise
// name, which keeps its characters.
std::shared_ptr<KRAdjustedMSVDocument> adjustedUpload(
    const QString &fileName, const QString &MIMEType, const QString &title, bool encoding)
{
    return std::make_shared<KRAdjustedMSVDocument>(
        std::make_shared<UploadTestDocument>(uploadTestFile(fileName), MIMEType, title), encoding);
}

// A paper of 200 x 100 points, printable area inset 10 left, 20 right, 5 top and bottom.
std::shared_ptr<GBPrintInfo> uploadPrintInfo()
{
    auto info = std::make_shared<GBPrintInfo>();
    // The rectangle gives the insets: 200 - 10 - 170 = 20 on the right and 100 - 5 - 90 = 5 at the
    // bottom. The printable area so runs from x 10 to 180 and from y 5 to 95, the edges that the
    // pixel probes straddle.
    info->setPaper(GBPaper(QStringLiteral("custom_200x100pt"), QSizeF(200, 100), QRectF(10, 5, 170, 90)), false);
    return info;
}

std::shared_ptr<GBPrintableContent> uploadImageContent(const QColor &colour)
{
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(colour);
    auto content = std::make_shared<GBPrintableContent>();
    content->setImageContent(image);
    content->setContentTitle(QStringLiteral("Photo"));
    return content;
}

// The rendered images stay in the temporary folder: each test starts without them.
void removeUploadImageFiles()
{
    // The pattern also takes the numbered names such as MSVImage_1.pdf. A file left behind would
    // shift the numbers that the image test expects.
    QDir folder(platform::StandardPaths::temporaryDirectory());
    for (const QString &name : folder.entryList({ QStringLiteral("MSVImage*.pdf") }, QDir::Files))
        folder.remove(name);
}

} // namespace

// The limit covers the whole name with its extension: 300 letters are cut to 250, and the 4
// characters of .pdf bring the title to 254.
TEST(KRAdjustedMSVDocumentTest, TitlesAreSafeTypedAndShortEnough)
{
    const QString pdf = QStringLiteral("application/pdf");
    // One character, but two UTF-16 units in a QString. After 249 letters it would need units 250
    // and 251 where only 250 fit before .pdf, so it is dropped whole and 249 letters remain.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    const struct
    {
        const char *what;
        QString fileName;
        QString title;
        bool encoding;
        // With encoding the limit applies to the encoded form. A space becomes three characters,
        // so 83 of them take 249 and .pdf makes 253, while an 84th would make 256. In "Q&A:
        // 1/2.pdf" the slash is removed, and the ampersand, colon and space turn into %26, %3A and
        // %20.
        QString expected;
    } cases[] = {
        { "slashes and quotes", "x.pdf", "a/b \"c\".pdf", false, "ab 'c'.pdf" },
        { "no extension, the file's matches the type", "scan.pdf", "Report", false, "Report.pdf" },
        { "the file's extension does not match the type", "scan.txt", "Report", false, "Report." },
        { "a long enterprise name", "x.pdf", QString(300, 'a') + ".pdf", false, QString(250, 'a') + ".pdf" },
        { "a long public name of spaces", "x.pdf", QString(300, ' ') + ".pdf", true,
            QStringLiteral("%20").repeated(83) + ".pdf" },
        { "a public name is encoded", "x.pdf", "Q&A: 1/2.pdf", true, "Q%26A%3A%2012.pdf" },
        { "the cut never splits a character", "x.pdf", QString(249, 'a') + emoji + "b.pdf", false,
            QString(249, 'a') + ".pdf" },
        { "no title", "x.pdf", "", false, "" },
    };
    for (const auto &row : cases) {
        const auto adjusted = adjustedUpload(row.fileName, pdf, row.title, row.encoding);
        EXPECT_EQ(adjusted->title(), row.expected) << row.what;
        EXPECT_LE(adjusted->title().size(), KRAdjustedMSVDocument::MaxTitleLength) << row.what;
        // Adjusting concerns the name: the type passes through as given, even where the file's
        // extension disagrees with it.
        EXPECT_EQ(adjusted->MIMEType(), pdf) << row.what;
    }
}

// The first document asked keeps the plain title. The numbers then run downwards: with three equal
// titles the second asked gets _2 and the third _1, placed before the extension.
TEST(KRAdjustedMSVDocumentTest, EqualTitlesAreNumberedInTheOrderAsked)
{
    QList<std::shared_ptr<KRAdjustedMSVDocument>> job;
    for (const char *file : { "a.pdf", "b.pdf", "c.pdf" })
        job.append(adjustedUpload(file, "application/pdf", "report.pdf", false));
    // Each wrapper gets the whole job, itself included, before the first title is asked, because
    // the expected names depend on the siblings.
    for (const auto &document : job)
        document->setSiblingMSVDocuments(job);
    QStringList titles;
    for (const auto &document : job)
        titles.append(document->title());
    EXPECT_EQ(titles, QStringList({ "report.pdf", "report_2.pdf", "report_1.pdf" }));
    // Made once.
    EXPECT_EQ(job[1]->title(), QStringLiteral("report_2.pdf"));
}

TEST(KRAdjustedMSVDocumentTest, TheFileIsLinkedUnderItsTitleUntilTheWrapperGoes)
{
    const QUrl original = uploadTestFile(QStringLiteral("scan.pdf"));
    auto wrapped = std::make_shared<UploadTestDocument>(original, "application/pdf", "Minutes \"May\"");
    auto adjusted = std::make_unique<KRAdjustedMSVDocument>(wrapped, false);
    // The title differs from the file's name, scan.pdf, so asking for the URL makes a folder and a
    // link in it.
    const QUrl link = adjusted->documentURL();
    const QString folder = adjusted->documentLinkFolder();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_EQ(QFileInfo(folder).absolutePath(), platform::StandardPaths::temporaryDirectory());
    // Named by an upper-case UUID.
    EXPECT_EQ(QFileInfo(folder).fileName().size(), 36);
    // A UUID without braces has 32 hexadecimal digits and 4 hyphens, hence 36 characters.
    // Comparing with toUpper() fails if one lower-case letter is in the name.
    EXPECT_EQ(QFileInfo(folder).fileName(), QFileInfo(folder).fileName().toUpper());
    EXPECT_EQ(link.toLocalFile(), folder + QStringLiteral("/Minutes 'May'.pdf"));
    struct stat linked
    {
    }, source {};
    // stat follows symbolic links, so this holds for a hard link and a symbolic one alike. The
    // same inode number means the link reaches the user's file itself and no copy was written.
    ASSERT_EQ(::stat(QFile::encodeName(link.toLocalFile()).constData(), &linked), 0);
    ASSERT_EQ(::stat(QFile::encodeName(original.toLocalFile()).constData(), &source), 0);
    EXPECT_EQ(linked.st_ino, source.st_ino);
    EXPECT_EQ(adjusted->documentURL(), link);

    // Destroying the wrapper takes the folder and the link away. The original must survive, so the
    // clean-up may remove the link but not what it leads to.
    adjusted.reset();
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(QFileInfo::exists(original.toLocalFile()));

    // A file that already has the adjusted name is uploaded as it is.
    const QUrl named = uploadTestFile(QStringLiteral("Minutes.pdf"));
    KRAdjustedMSVDocument same(std::make_shared<UploadTestDocument>(named, "application/pdf", "Minutes"), false);
    EXPECT_EQ(same.documentURL(), named);
    EXPECT_TRUE(same.documentLinkFolder().isEmpty());
}

TEST(KRAdjustedMSVDocumentTest, ALinkThatCannotBeMadeLeavesTheOriginal)
{
    // No file there: the folder is not kept, the wrapped document's URL stands.
    const QUrl missing = QUrl::fromLocalFile(testsupport::freshFolder(QStringLiteral("msv-missing")) + "/gone.pdf");
    KRAdjustedMSVDocument adjusted(std::make_shared<UploadTestDocument>(missing, "application/pdf", "Other"), false);
    EXPECT_EQ(adjusted.documentURL(), missing);
    EXPECT_TRUE(adjusted.documentLinkFolder().isEmpty());
    // Looks for any folder named like a link folder, so it also fails if another test or an
    // earlier run left one behind.
    EXPECT_TRUE(QDir(platform::StandardPaths::temporaryDirectory())
                    .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                    .filter(QRegularExpression(QStringLiteral("^[0-9A-F-]{36}$")))
                    .isEmpty());
}

TEST(KRMSVFileDocumentTest, AFileKeepsItsURLTypeAndTitleNoFileGivesNoDocument)
{
    auto content = std::make_shared<GBPrintableContent>();
    // Content without a file is refused with null rather than giving a document with an empty URL.
    EXPECT_EQ(KRMSVFileDocument::documentWithFilePrintableContent(content, uploadPrintInfo()), nullptr);
    const QUrl url = uploadTestFile(QStringLiteral("notes.pdf"));
    content->setContentFile(KRFile::fileWithURL(url));
    content->setContentMIMEType(QStringLiteral("application/pdf"));
    content->setContentTitle(QStringLiteral("Notes"));
    const auto document = KRMSVFileDocument::documentWithFilePrintableContent(content, uploadPrintInfo());
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->documentURL(), url);
    EXPECT_EQ(document->MIMEType(), QStringLiteral("application/pdf"));
    EXPECT_EQ(document->title(), QStringLiteral("Notes"));
    // Comparing shared pointers compares addresses: the document holds the very content it was
    // made from.
    EXPECT_EQ(document->printableContent(), content);
}

TEST(KRMSVImageDocumentTest, AnImageBecomesAOnePagePDFOfThePaper)
{
    EXPECT_EQ(KRMSVImageDocument::documentWithImagePrintableContent(
                  std::make_shared<GBPrintableContent>(), uploadPrintInfo()),
        nullptr);
    removeUploadImageFiles();
    const QString folder = platform::StandardPaths::temporaryDirectory();
    auto first = KRMSVImageDocument::documentWithImagePrintableContent(uploadImageContent(Qt::red), uploadPrintInfo());
    auto second
        = KRMSVImageDocument::documentWithImagePrintableContent(uploadImageContent(Qt::blue), uploadPrintInfo());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->MIMEType(), QStringLiteral("application/pdf"));
    EXPECT_EQ(first->title(), QStringLiteral("Photo"));
    const QString path = first->documentURL().toLocalFile();
    EXPECT_EQ(path, folder + QStringLiteral("/MSVImage.pdf"));
    // The name MSVImage.pdf is taken by the first document, so the second gets _1 instead of
    // overwriting it.
    EXPECT_EQ(second->documentURL().toLocalFile(), folder + QStringLiteral("/MSVImage_1.pdf"));
    // Asking again must give the same path, not a newly numbered file, even after the second
    // document has taken its name.
    EXPECT_EQ(first->documentURL().toLocalFile(), path);
    EXPECT_EQ(first->filePath().toLocalFile(), path);

    // pdfinfo and pdftoppm are external programs that must be installed. Both steps are ASSERTs,
    // as the checks after them need the output.
    const auto info = testsupport::runProcess(QStringLiteral("pdfinfo"), { path });
    ASSERT_TRUE(info.ok) << info.err.constData();
    // pdfinfo pads its columns with spaces; simplified() folds each run into one so that the short
    // texts match.
    EXPECT_TRUE(info.out.simplified().contains("Pages: 1")) << info.out.constData();
    EXPECT_TRUE(info.out.simplified().contains("Page size: 200 x 100 pts")) << info.out.constData();

    // Drawn inside the printable area only, also with unequal left and right margins.
    const QString raster = testsupport::freshFolder(QStringLiteral("msv-image-raster")) + QStringLiteral("/page");
    // At 72 dots per inch one pixel is one point, so the 200 x 100 point page gives a 200 x 100
    // image and the probes can use paper coordinates. With -singlefile the output name gets .png
    // but no page number.
    const auto drawn = testsupport::runProcess(QStringLiteral("pdftoppm"),
        { QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), QStringLiteral("-singlefile"), path,
            raster });
    ASSERT_TRUE(drawn.ok) << drawn.err.constData();
    const QImage page(raster + QStringLiteral(".png"));
    ASSERT_EQ(page.size(), QSize(200, 100));
    // The thresholds leave room for small colour shifts in rendering while white paper still fails
    // on green and blue.
    const auto isRed = [&page](int x, int y) {
        const QColor colour = page.pixelColor(x, y);
        return colour.red() > 200 && colour.green() < 60 && colour.blue() < 60;
    };
    // Probes sit two or three points on either side of each edge: x 7 and 12 around 10, 177 and
    // 182 around 180, y 2 and 7 around 5, 93 and 97 around 95. The 4:3 image fitted whole into 170
    // x 90 would be 120 wide and leave x 12 white, so red there shows that it fills the area.
    const struct
    {
        int x, y;
        bool red;
    } probes[] = { { 7, 50, false }, { 12, 50, true }, { 177, 50, true }, { 182, 50, false }, { 100, 2, false },
        { 100, 7, true }, { 100, 93, true }, { 100, 97, false } };
    for (const auto &probe : probes)
        EXPECT_EQ(isRed(probe.x, probe.y), probe.red) << probe.x << "," << probe.y;
}
