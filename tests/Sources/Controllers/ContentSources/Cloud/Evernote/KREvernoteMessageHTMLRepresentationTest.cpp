/*
 * Checks how a note record becomes a document that can be printed. A helper builds a note whose
 * rendered page and images sit in a fresh folder, and the description read from that page is
 * compared with the files it names. Without a rendering, or without a web view, the note is
 * carried as a note document instead. The last test covers values taken straight from a record:
 * its size, modification date and MIME type.
 */
#include "TestSupport.h"

#include "Sources/Controllers/ContentSources/Cloud/Evernote/EvernoteMetadata.h"
#include "Sources/Controllers/ContentSources/Cloud/Evernote/KREvernoteDocumentInfo.h"
#include "Sources/Controllers/ContentSources/Cloud/Evernote/KREvernoteMessageHTMLRepresentation.h"
#include "Sources/Controllers/ContentSources/Cloud/Evernote/KRUTIEvernote.h"
#include "Sources/Controllers/ContentSources/Cloud/Evernote/MPEvernote.h"
#include "foundation/KRAutoremovableFile.h"

#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

namespace {

// Returns a note that already counts as rendered: the page and two images are written first, then
// index.html is set as the downloaded file. The path stored in folder is a directory although it
// ends in Recipes.html, and the description later reports that directory, not index.html, as its
// file.
MPEvernotePtr evernoteDescribedNote(const QString &page, QString *folder)
{
    platform::notes::Note record;
    record.guid = QStringLiteral("n1");
    record.title = QStringLiteral("Recipes");
    const MPEvernotePtr note = MPEvernote::noteForNoteRecord(record, nullptr);
    *folder = testsupport::freshFolder(QStringLiteral("evernote-described")) + QStringLiteral("/Recipes.html");
    testsupport::writeFile(*folder + QStringLiteral("/resources/a.png"), "a");
    testsupport::writeFile(*folder + QStringLiteral("/resources/b.gif"), "b");
    testsupport::writeFile(*folder + QStringLiteral("/index.html"), page.toUtf8());
    note->setDownloadedFile(KRFile::fileWithPath(*folder + QStringLiteral("/index.html")));
    return note;
}

} // namespace

TEST(EvernoteDescription, ThePageIsDescribedWithTheImagesOfItsOwnFolder)
{
    // Five tags give two resources: the repeated a.png becomes one entry with two ranges, and the
    // two passwd paths drop out.
    const QString page = QStringLiteral("<html><meta/>"
                                        "<img hash=\"01\" type=\"image/png\" src=\"resources/a.png\"/>"
                                        "<img hash=\"02\" src=\"resources/b.gif\"/>"
                                        "<img hash=\"01\" type=\"image/png\" src=\"resources/a.png\"/>"
                                        "<img alt=\"x\" src=\"../../../etc/passwd\" />"
                                        "<img alt=\"x\" src=\"/etc/passwd\" />"
                                        "</html>");
    QString folder;
    const MPEvernotePtr note = evernoteDescribedNote(page, &folder);
    const std::shared_ptr<KRHTMLInfo> info = KREvernoteMessageHTMLRepresentation::HTMLInfoForNote(*note);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->file()->path(), folder);
    EXPECT_EQ(info->rootFileName(), QStringLiteral("index.html"));
    EXPECT_EQ(info->resourcesFolderName(), QStringLiteral("resources"));
    EXPECT_EQ(info->charset(), QStringLiteral("utf-8"));
    EXPECT_EQ(info->title(), QStringLiteral("Recipes"));

    const struct
    {
        QString path;
        QString type;
        int ranges;
    } expected[] = {
        { QStringLiteral("resources/a.png"), QStringLiteral("image/png"), 2 },
        // No "type": described as JPEG.
        { QStringLiteral("resources/b.gif"), QStringLiteral("image/jpeg"), 1 },
    };
    const auto resources = info->resourceMap()->resourcesInfo();
    // Files outside the note's folder are never part of it.
    ASSERT_EQ(resources.size(), 2);
    for (qsizetype i = 0; i < resources.size(); ++i) {
        EXPECT_EQ(resources.at(i)->localPath(), expected[i].path);
        EXPECT_EQ(resources.at(i)->type(), expected[i].type);
        ASSERT_EQ(resources.at(i)->ranges().size(), expected[i].ranges);
        // A range covers just the path inside the src attribute. For the first a.png tag it starts
        // at character 50, after 13 characters of page opening and 37 of the tag, and is 15 long.
        const KRRange range = resources.at(i)->ranges().constFirst();
        EXPECT_EQ(page.mid(qsizetype(range.location), qsizetype(range.length)), expected[i].path);
    }
}

TEST(EvernoteDescription, ANoteWithoutARenderingIsCarriedAsANoteDocument)
{
    platform::notes::Note record;
    record.guid = QStringLiteral("n2");
    record.title = QStringLiteral("Later");
    const MPEvernotePtr note = MPEvernote::noteForNoteRecord(record, nullptr);
    // No file has been downloaded for this note, so there is no page to describe and the result is
    // null.
    EXPECT_FALSE(KREvernoteMessageHTMLRepresentation::HTMLInfoForNote(*note));
    QObject webView;
    const KRDocumentInfoPtr info = EvernoteDocumentInfoAdditions::documentInfoForEvernote(note, &webView);
    ASSERT_TRUE(std::dynamic_pointer_cast<KREvernoteDocumentInfo>(info));
    EXPECT_EQ(info->title(), QStringLiteral("Later"));
    EXPECT_TRUE(KRUTIEvernote::isEvernoteUTI(info->UTI()));
    EXPECT_FALSE(info->isValid());

    // Rendered and shown: the page with the view; rendered but no view: still the note document.
    QString folder;
    const MPEvernotePtr rendered = evernoteDescribedNote(QStringLiteral("<html/>"), &folder);
    const KRDocumentInfoPtr page = EvernoteDocumentInfoAdditions::documentInfoForEvernote(rendered, &webView);
    ASSERT_TRUE(std::dynamic_pointer_cast<KRHTMLInfo>(page));
    EXPECT_EQ(page->propertyForKey(KRDocumentInfo::WebViewKey).value<QObject *>(), &webView);
    const KRDocumentInfoPtr noView = EvernoteDocumentInfoAdditions::documentInfoForEvernote(rendered, nullptr);
    ASSERT_TRUE(std::dynamic_pointer_cast<KREvernoteDocumentInfo>(noView));
    // Validity follows the rendering, not the view: this document is valid, while the one for the
    // unrendered note was not.
    EXPECT_TRUE(noView->isValid());
}

TEST(EvernoteDescription, NoteSizeCountsTheContentAndItsImages)
{
    platform::notes::Note record;
    record.guid = QStringLiteral("n3");
    record.contentLength = 1000;
    EXPECT_EQ(MPEvernote::sizeOfNote(record), 1000);
    platform::notes::Resource image;
    image.mime = QStringLiteral("image/png");
    image.data.size = std::numeric_limits<qint32>::max();
    platform::notes::Resource file;
    file.mime = QStringLiteral("application/pdf");
    file.data.size = 500;
    // Images count towards the size and the PDF's 500 bytes do not: 1000 + 2 * 2147483647 =
    // 4294968294.
    record.resources = { image, image, file };
    // Each size fits 32 bits; the sum does not.
    EXPECT_EQ(MPEvernote::sizeOfNote(record), 1000 + 2 * qint64(std::numeric_limits<qint32>::max()));
    // The record's time is in milliseconds, so the trailing 123 disappears when the date is read
    // in whole seconds.
    record.updated = 1700000000123;
    const MPEvernotePtr note = MPEvernote::noteForNoteRecord(record, nullptr);
    EXPECT_EQ(note->modificationDate().toSecsSinceEpoch(), 1700000000);
    EXPECT_EQ(note->MIMEType(), QStringLiteral("text/html"));
    record.updated.reset();
    // A record with no update time gives an invalid date, not the epoch.
    EXPECT_FALSE(MPEvernote::noteForNoteRecord(record, nullptr)->modificationDate().isValid());
}
