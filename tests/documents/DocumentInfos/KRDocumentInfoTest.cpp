#include "documents/DocumentInfos/KRFileDocumentInfo.h"
#include "documents/DocumentInfos/KRMemoryDocumentInfo.h"
#include "documents/DocumentInfos/KRRemoteFileDocumentInfo.h"
#include "documents/SavedPages/KRHTMLInfo.h"
#include "foundation/StringExtension.h"
#include "platform/StandardPaths.h"
#include "platform/web/WebView.h"

#include "TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QImageWriter>
#include <QtGui/QPageSize>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>

#include <gtest/gtest.h>

namespace {

// A private folder of the test's own, removed afterwards.
struct ScratchFolder
{
    QString path = QDir(platform::StandardPaths::temporaryDirectory())
                       .filePath(QStringLiteral("doc-tests-") + MPExtension::generateUUID());
    ScratchFolder() { QDir().mkpath(path); }
    ~ScratchFolder() { QDir(path).removeRecursively(); }
    QString file(const QString &name) const { return QDir(path).filePath(name); }
};

void writePDF(const QString &path)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    painter.fillRect(QRect(100, 100, 400, 300), Qt::black);
}

std::shared_ptr<KRFileDocumentInfo> fileInfo(const QString &path, const QString &MIMEType = {})
{
    auto info = std::make_shared<KRFileDocumentInfo>();
    info->setFile(KRFile::fileWithPath(path));
    if (!MIMEType.isEmpty())
        info->setMIMEType(MIMEType);
    return info;
}

} // namespace

TEST(KRDocumentInfoTest, IdentityCopiesAndDefaults)
{
    const auto a = KRDocumentInfo::documentInfo();
    const auto b = KRDocumentInfo::documentInfo();
    EXPECT_EQ(a->ID().size(), 36);
    EXPECT_NE(a->ID(), b->ID());
    a->setProperty(QStringLiteral("x"), QStringLiteral("k"));
    EXPECT_EQ(a->copy()->ID(), a->ID());
    EXPECT_EQ(a->copy()->propertyForKey(QStringLiteral("k")), QStringLiteral("x"));
    EXPECT_EQ(a->imageSelectedArea(), QRectF(0, 0, 1, 1));
    EXPECT_TRUE(a->imageTransform().isIdentity());
    EXPECT_FALSE(a->isValid());

    const auto image = KRDocumentInfo::documentInfoWithUIImage(QImage(4, 3, QImage::Format_RGB32));
    EXPECT_TRUE(image->isValid());
    EXPECT_TRUE(image->isImageDocumentInfo());
    EXPECT_FALSE(image->contentTitle().isEmpty()); // the text of "cImage"
    EXPECT_EQ(image->imageSize(), QSizeF(4, 3));
}

TEST(KRDocumentInfoTest, FileTypeTitleAndMIMEType)
{
    ScratchFolder folder;
    const QString path = folder.file(QStringLiteral("Quarterly.pdf"));
    writePDF(path);
    const auto info = fileInfo(path);
    EXPECT_TRUE(info->UTI()->isPDFUTI());
    EXPECT_EQ(info->title(), QStringLiteral("Quarterly"));
    EXPECT_TRUE(info->isValid());
    EXPECT_EQ(info->numberOfPages(), 1u);
    info->setMIMEType(QStringLiteral("image/jpeg"));
    EXPECT_TRUE(info->isImageDocumentInfo());
    info->setMIMEType(QString());
    EXPECT_TRUE(info->UTI()->isPDFUTI()); // back to the extension's type
}

TEST(KRDocumentInfoTest, EncryptedEmptyAndMissingFilesAreInvalid)
{
    if (!testsupport::haveProgram(QStringLiteral("qpdf")))
        GTEST_SKIP() << "qpdf is not installed";
    ScratchFolder folder;
    const QString plain = folder.file(QStringLiteral("plain.pdf"));
    writePDF(plain);
    const QString encrypted = folder.file(QStringLiteral("encrypted.pdf"));
    const QString empty = folder.file(QStringLiteral("empty.pdf"));
    ASSERT_TRUE(testsupport::runProcess(QStringLiteral("qpdf"),
        { QStringLiteral("--encrypt"), QStringLiteral("user"), QStringLiteral("owner"), QStringLiteral("256"),
            QStringLiteral("--"), plain, encrypted })
                    .ok);
    ASSERT_TRUE(testsupport::runProcess(QStringLiteral("qpdf"), { QStringLiteral("--empty"), empty }).ok);
    EXPECT_TRUE(fileInfo(plain)->isValid());
    EXPECT_TRUE(fileInfo(encrypted)->isEncrypted());
    EXPECT_FALSE(fileInfo(encrypted)->isValid());
    EXPECT_EQ(fileInfo(empty)->numberOfPages(), 0u);
    EXPECT_FALSE(fileInfo(empty)->isValid());
    EXPECT_FALSE(fileInfo(folder.file(QStringLiteral("missing.pdf")))->isValid());
    // Not a PDF at all, though typed as one.
    QFile junk(folder.file(QStringLiteral("junk.pdf")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("%PDF-1.4 nothing here");
    junk.close();
    EXPECT_FALSE(fileInfo(junk.fileName())->isValid());
    // An empty text file is invalid, a text file with something in it is valid.
    QFile text(folder.file(QStringLiteral("notes.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.close();
    EXPECT_FALSE(fileInfo(text.fileName())->isValid());
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("x");
    text.close();
    EXPECT_TRUE(fileInfo(text.fileName())->isValid());
}

TEST(KRDocumentInfoTest, ExifOrientationSixIsRightWithSwappedSize)
{
    ScratchFolder folder;
    const QString path = folder.file(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(QImage(40, 20, QImage::Format_RGB32).save(path, "jpeg"));
    // An EXIF segment with the orientation 6, right after the start of image.
    QFile jpeg(path);
    ASSERT_TRUE(jpeg.open(QIODevice::ReadOnly));
    QByteArray bytes = jpeg.readAll();
    jpeg.close();
    const QByteArray exif = QByteArray::fromHex("ffe10022457869660000"
                                                "4d4d002a00000008"
                                                "0001"
                                                "011200030000000100060000"
                                                "00000000");
    bytes.insert(2, exif);
    ASSERT_TRUE(jpeg.open(QIODevice::WriteOnly));
    jpeg.write(bytes);
    jpeg.close();
    const auto info = fileInfo(path);
    ASSERT_TRUE(info->isImageDocumentInfo());
    EXPECT_EQ(info->imageSourceProperties().value(QStringLiteral("Orientation")).toInt(), 6);
    EXPECT_EQ(info->imageOrientation(), 3);
    EXPECT_EQ(info->imageSize(), QSizeF(20, 40));
    EXPECT_EQ(info->numberOfPages(), 1u);

    // An image file that cannot be read makes the document invalid.
    QFile broken(folder.file(QStringLiteral("broken.jpg")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not an image");
    broken.close();
    const auto bad = fileInfo(broken.fileName());
    EXPECT_TRUE(bad->UIImage().isNull());
    ASSERT_TRUE(bad->fileLoadingError());
    EXPECT_EQ(bad->fileLoadingError()->domain(), QStringLiteral("KRDocumentInfoErrorDomain"));
    EXPECT_FALSE(bad->isValid());
}

TEST(KRDocumentInfoTest, LinkedDocumentLivesInAPrivateFolderAndNeverReplacesFiles)
{
    ScratchFolder folder;
    const QString stored = folder.file(QStringLiteral("tmp_4F2A"));
    writePDF(stored);
    // A file of someone else's with the name the link would take.
    QFile foreign(folder.file(QStringLiteral("Report.pdf")));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write("foreign");
    foreign.close();

    auto info = fileInfo(stored, QStringLiteral("application/pdf"));
    info->setTitle(QStringLiteral("a/Report.pdf"));
    info->setupLinkedDocument();
    ASSERT_TRUE(info->linkFile());
    const QString link = info->linkFile()->path();
    EXPECT_EQ(QFileInfo(link).fileName(), QStringLiteral("a_Report.pdf"));
    EXPECT_NE(QFileInfo(link).absolutePath(), QFileInfo(stored).absolutePath());
    EXPECT_EQ(QFileInfo(link).size(), QFileInfo(stored).size());
    info->removeLinkedDocument();
    EXPECT_TRUE(testsupport::waitUntil([&] { return !QFileInfo::exists(link); }));
    QFile check(foreign.fileName());
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("foreign"));
    EXPECT_TRUE(QFileInfo::exists(stored));

    // A file whose name already tells its type gets no link.
    auto named = fileInfo(folder.file(QStringLiteral("Report.pdf")), QStringLiteral("application/pdf"));
    named->setTitle(QStringLiteral("Other.pdf"));
    named->setupLinkedDocument();
    EXPECT_FALSE(named->linkFile());
}

TEST(KRDocumentInfoTest, RemoteDocumentTypeTitleAndCopies)
{
    ScratchFolder folder;
    const QString path = folder.file(QStringLiteral("download.pdf"));
    writePDF(path);
    const auto remote = std::static_pointer_cast<KRRemoteFileDocumentInfo>(
        KRDocumentInfo::documentInfoWithURL(QUrl(QStringLiteral("http://127.0.0.1/files/Annual%20Report.bin"))));
    EXPECT_FALSE(remote->isLoaded());
    EXPECT_EQ(remote->title(), QStringLiteral("Annual Report"));
    remote->setMIMEType(QStringLiteral("application/octet-stream"));
    remote->setFile(KRFile::fileWithPath(path));
    EXPECT_TRUE(remote->isLoaded());
    EXPECT_TRUE(remote->UTI()->isPDFUTI()); // the downloaded file's printable type wins
    EXPECT_EQ(remote->title(), QStringLiteral("download"));
    const auto copy = remote->copy();
    EXPECT_TRUE(copy->isLoaded());
    EXPECT_TRUE(copy->documentURL().isEmpty());
    EXPECT_EQ(copy->ID(), remote->ID());
}

// Text shows in its own encoding, HTML as a page of its own, a saved page from its root file;
// without a view or a readable file nothing loads.
TEST(KRDocumentInfoTest, DocumentsLoadThemselvesIntoAWebView)
{
    ScratchFolder folder;
    auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile file(folder.file(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return folder.file(name);
    };
    QDir(folder.path).mkpath(QStringLiteral("saved"));
    auto saved = std::make_shared<KRHTMLInfo>();
    saved->setFile(KRFile::fileWithPath(folder.file(QStringLiteral("saved"))));
    saved->setRootFileName(QStringLiteral("index.html"));
    write(QStringLiteral("saved/index.html"), "<html><body>Saved page</body></html>");

    struct Loaded : platform::WebViewDelegate
    {
        int finished = 0;
        void webViewDidFinishLoad(platform::WebView *) override { ++finished; }
        void webViewDidFailLoadWithError(platform::WebView *, const platform::ErrorPtr &) override { ++finished; }
    };
    const struct
    {
        KRDocumentInfoPtr info;
        QString shown;
    } cases[] = {
        { fileInfo(write(QStringLiteral("note.txt"), "Caf\xe9 cr\xe8me")), QStringLiteral("Caf\u00e9 cr\u00e8me") },
        { fileInfo(write(QStringLiteral("page.html"), "<html><body><p>Hello page</p></body></html>")), QStringLiteral("Hello page") },
        { saved, QStringLiteral("Saved page") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        platform::WebView view;
        Loaded loaded;
        view.setDelegate(&loaded);
        platform::ErrorPtr error;
        ASSERT_TRUE(c.info->loadToWebView(&view, &error));
        EXPECT_FALSE(error);
        ASSERT_TRUE(testsupport::waitUntil([&] { return loaded.finished > 0; }, 300000));
        QString text;
        view.evaluateJavaScript(QStringLiteral("document.body.innerText"), [&](const QString &result) { text = result; });
        ASSERT_TRUE(testsupport::waitUntil([&] { return !text.isEmpty(); }, 300000));
        EXPECT_EQ(text.trimmed(), c.shown);
    }
    // Already shown: the saved page is not loaded again.
    platform::WebView view;
    Loaded loaded;
    view.setDelegate(&loaded);
    ASSERT_TRUE(saved->loadToWebView(&view));
    ASSERT_TRUE(testsupport::waitUntil([&] { return loaded.finished > 0; }, 300000));
    ASSERT_TRUE(saved->loadToWebView(&view));
    EXPECT_FALSE(view.isLoading());

    platform::ErrorPtr error;
    EXPECT_FALSE(fileInfo(folder.file(QStringLiteral("page.html")))->loadToWebView(nullptr, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), QStringLiteral("NSUnknownDomain"));
    EXPECT_EQ(error->code(), 0);
    EXPECT_FALSE(fileInfo(folder.file(QStringLiteral("missing.html")))->loadToWebView(&view));
    EXPECT_FALSE(KRDocumentInfo::documentInfo()->loadToWebView(&view));
}
