/*
 * Checks how a service note becomes a folder on disk: an index.html made from its markup and a
 * resources folder with its images. The helpers build resources and markup, and EvernoteRendering
 * feeds them to renderNote with a fetch callback that answers from memory and logs the guids it
 * was asked for. Other tests call the steps beneath it directly: decoding hash text, finding and
 * rewriting media elements, naming resource files and recreating the note folder. Real folders are
 * used, because links and leftovers of an earlier rendering are part of what is checked.
 */
#include "TestSupport.h"

#include "Sources/Controllers/ContentSources/Cloud/Evernote/MPEvernoteRenderOperation.h"
#include "Sources/Controllers/ContentSources/Cloud/Evernote/MPEvernoteXMLNote.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

#include <libxml/tree.h>

using platform::notes::Note;
using platform::notes::Resource;

namespace {

// The hash is raw bytes, not hex text, so callers pass it through QByteArray::fromHex, while the
// media elements in the markup carry the same value as digits. With withAttributes false the
// attributes stay unset, a case the renderer is expected to skip.
Resource evernoteTestResource(const QString &guid, const QString &mime, const QByteArray &hash, bool withAttributes = true)
{
    Resource resource;
    resource.guid = guid;
    resource.mime = mime;
    resource.data.bodyHash = hash;
    if (withAttributes)
        resource.attributes = platform::notes::ResourceAttributes { QStringLiteral("%1.bin").arg(guid), {}, {} };
    return resource;
}

// Wraps the body in a full note: XML declaration, document type and an en-note root that already
// holds one div. Even an empty body therefore gives a root with an element child, unlike the
// text-only note written by hand further down.
QString evernoteNoteMarkup(const QString &body)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<!DOCTYPE en-note SYSTEM \"http://xml.example.invalid/enml2.dtd\">\n"
                          "<en-note><div>Shopping</div>%1</en-note>")
        .arg(body);
}

struct EvernoteRendering
{
    // Default initializers run in declaration order, so storageFolder has to stay above
    // noteFolder, and noteFolder above indexPath.
    QString storageFolder = testsupport::freshFolder(QStringLiteral("evernote-render"));
    QString noteFolder = storageFolder + QStringLiteral("/Notebook/key/Note.html");
    QString indexPath = noteFolder + QStringLiteral("/index.html");
    // Guids in the order the renderer asked for them. The cancel test also reads this list from
    // inside its check, while a rendering is running.
    QStringList fetched;

    bool render(const Note &note, const MPEvernoteRenderOperation::CancelCheck &cancelled = {},
        platform::ErrorPtr *error = nullptr)
    {
        // Makes the parent, Notebook/key, and not Note.html itself, which is left for the
        // operation to create.
        QDir().mkpath(QFileInfo(noteFolder).path());
        return MPEvernoteRenderOperation::renderNote(
            note, indexPath, storageFolder,
            [this](const QString &guid, platform::ErrorPtr *) {
                fetched << guid;
                // The bytes name their guid, so a test can tell which resource ended up in a file.
                return QByteArray("bytes of ") + guid.toUtf8();
            },
            cancelled, error);
    }
};

} // namespace

TEST(EvernoteRendering, NoteWithTwoImagesIsAWellFormedPageWithItsImagesBeside)
{
    EvernoteRendering rendering;
    Note note;
    // The first element has a type and lower-case digits, the second no type and upper-case
    // digits, so ABCDEF has to match the bytes ab cd ef of img-2. The third belongs to pdf-1,
    // which is not an image, and must come through untouched.
    note.content = evernoteNoteMarkup(QStringLiteral("<en-media type=\"image/png\" hash=\"00ff10\"/>"
                                                     "<p>and</p><en-media hash=\"ABCDEF\"/>"
                                                     "<en-media type=\"application/pdf\" hash=\"1234\"/>"));
    // img-0 has an image type, so its missing attributes are what keeps it out. Skipping it must
    // not end the loop, or img-2 behind it would be lost.
    note.resources = {
        evernoteTestResource(QStringLiteral("img-1"), QStringLiteral("image/png"), QByteArray::fromHex("00ff10")),
        evernoteTestResource(QStringLiteral("pdf-1"), QStringLiteral("application/pdf"), QByteArray::fromHex("1234")),
        evernoteTestResource(QStringLiteral("img-0"), QStringLiteral("image/gif"), QByteArray::fromHex("9999"), false),
        evernoteTestResource(QStringLiteral("img-2"), QStringLiteral("image/jpeg"), QByteArray::fromHex("abcdef")),
    };
    platform::ErrorPtr error;
    ASSERT_TRUE(rendering.render(note, {}, &error)) << (error ? error->localizedDescription().toStdString() : "");

    // Non-images and resources without attributes are neither fetched nor written.
    EXPECT_EQ(rendering.fetched, QStringList({ QStringLiteral("img-1"), QStringLiteral("img-2") }));
    // Well-formedness is judged by xmllint in a process of its own; --noout suppresses the dump of
    // the tree, so what it prints are errors.
    const testsupport::ProcessResult lint
        = testsupport::runProcess(QStringLiteral("xmllint"), { QStringLiteral("--noout"), rendering.indexPath });
    EXPECT_TRUE(lint.ok) << lint.err.toStdString();

    xmlDocPtr doc = xmlReadFile(rendering.indexPath.toLocal8Bit().constData(), nullptr, XML_PARSE_NOERROR);
    ASSERT_NE(doc, nullptr);
    xmlNodePtr root = xmlDocGetRootElement(doc);
    EXPECT_STREQ(reinterpret_cast<const char *>(root->name), "html");
    // This steps over text nodes, so whitespace before meta would not matter. Both root and first
    // point into doc and must not be used after xmlFreeDoc.
    xmlNodePtr first = xmlFirstElementChild(root);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char *>(first->name), "meta");
    xmlFreeDoc(doc);

    const QString page = QString::fromUtf8(testsupport::readFile(rendering.indexPath));
    QStringList sources;
    for (const QRegularExpressionMatch &match :
        QRegularExpression(QStringLiteral("<img[^>]*src=\"([^\"]+)\"")).globalMatch(page))
        sources << match.captured(1);
    // The extension follows the mime type: image/png gives .png, and image/jpeg gives .jpeg, not
    // .jpg. The paths are relative to index.html, which is why joining them to noteFolder finds
    // the files.
    EXPECT_EQ(sources, QStringList({ QStringLiteral("resources/img-1.png"), QStringLiteral("resources/img-2.jpeg") }));
    for (const QString &source : std::as_const(sources))
        EXPECT_TRUE(QFileInfo::exists(rendering.noteFolder + QLatin1Char('/') + source)) << source.toStdString();
    EXPECT_EQ(testsupport::readFile(rendering.noteFolder + QStringLiteral("/resources/img-2.jpeg")), "bytes of img-2");
    // The type the service gave stays for the page's description; the unmatched one stays media.
    EXPECT_TRUE(page.contains(QStringLiteral("type=\"image/png\"")));
    EXPECT_TRUE(page.contains(QStringLiteral("<en-media type=\"application/pdf\" hash=\"1234\"/>")));
}

TEST(EvernoteRendering, HashTextsDecodeByDigitPairsAndNeverPastTheirEnd)
{
    // 256 digits make 128 pairs of aa, and the 257th digit, b, is left over. Decoding stops at 128
    // bytes, so the b is dropped instead of becoming b0 as it would at the end of a shorter text.
    const QByteArray longText = QByteArray(256, 'a') + 'b';
    const struct
    {
        const char *name;
        QByteArray text;
        // Expected bytes are spelled with an even number of digits, which makes the padding
        // visible: abc is read as ab, then c with a zero low half, giving ab c0.
        QByteArray bytes;
    } cases[] = {
        { "empty", "", "" },
        { "lower case", "00ff7a", QByteArray::fromHex("00ff7a") },
        { "upper case", "00FF7A", QByteArray::fromHex("00ff7a") },
        { "mixed case", "aBcD", QByteArray::fromHex("abcd") },
        { "odd length keeps the last digit as a high half", "abc", QByteArray::fromHex("abc0") },
        { "single digit", "f", QByteArray::fromHex("f0") },
        { "257 digits stop at 128 bytes", longText, QByteArray(128, char(0xaa)) },
    };
    for (const auto &c : cases)
        EXPECT_EQ(MPEvernoteXMLNote::decodeHashText(c.text).toHex(), c.bytes.toHex()) << c.name;
}

TEST(EvernoteRendering, MediaIsFoundByItsHashInDocumentOrder)
{
    const QString longHash = QString(256, QLatin1Char('a')) + QLatin1Char('b');
    // The decoding rules seen through the lookup: a 257-digit text equals 128 bytes of aa but not
    // those plus b0, and abc equals ab c0 but not ab. Lengths have to agree, so ab does not match
    // ab cd as a prefix.
    const struct
    {
        const char *name;
        QString media;
        QByteArray hash;
        bool found;
    } cases[] = {
        { "upper-case digits match", QStringLiteral("<en-media hash=\"0A1B2C\"/>"), QByteArray::fromHex("0a1b2c"), true },
        { "257 digits compare their first 128 bytes", QStringLiteral("<en-media hash=\"%1\"/>").arg(longHash),
            QByteArray(128, char(0xaa)), true },
        { "257 digits are not the 129-byte hash", QStringLiteral("<en-media hash=\"%1\"/>").arg(longHash),
            QByteArray(128, char(0xaa)) + char(0xb0), false },
        { "odd length is not its even prefix", QStringLiteral("<en-media hash=\"abc\"/>"), QByteArray::fromHex("ab"),
            false },
        { "odd length ends in its own byte", QStringLiteral("<en-media hash=\"abc\"/>"), QByteArray::fromHex("abc0"),
            true },
        { "a shorter hash text does not match", QStringLiteral("<en-media hash=\"ab\"/>"), QByteArray::fromHex("abcd"),
            false },
        { "other elements with a hash are not media", QStringLiteral("<div hash=\"ab\"/>"), QByteArray::fromHex("ab"),
            false },
    };
    for (const auto &c : cases) {
        auto note = MPEvernoteXMLNote::noteWithXMLString(evernoteNoteMarkup(c.media));
        // A failed parse gives null, and ASSERT ends the test before the lookup would dereference
        // it.
        ASSERT_TRUE(note) << c.name;
        EXPECT_EQ(note->xmlNodeForHashKey(c.hash) != nullptr, c.found) << c.name;
    }
}

TEST(EvernoteRendering, OnlyTheFirstMediaOfAHashIsRewrittenAndAnExistingSourceIsReplaced)
{
    // Two elements share the hash ab. The first already has a src, which must be overwritten and
    // not added again, since an attribute given twice would make the markup ill-formed.
    auto note = MPEvernoteXMLNote::noteWithXMLString(
        evernoteNoteMarkup(QStringLiteral("<en-media hash=\"ab\" src=\"http://elsewhere.invalid/x\"/><en-media hash=\"ab\"/>")));
    ASSERT_TRUE(note);
    note->replaceMedia(QByteArray::fromHex("ab"), QStringLiteral("resources/r.png"));
    const QString text = note->XMLString();
    EXPECT_TRUE(text.contains(QStringLiteral("<img hash=\"ab\" src=\"resources/r.png\"/>"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<en-media hash=\"ab\"/>"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("elsewhere")));
    // Nothing found, nothing changes.
    const QString before = note->XMLString();
    note->replaceMedia(QByteArray::fromHex("cd"), QStringLiteral("resources/none.png"));
    // Comparing two serializations also requires XMLString to give the same text when it is called
    // repeatedly.
    EXPECT_EQ(note->XMLString(), before);
}

TEST(EvernoteRendering, MarkupThatIsNoPageYetGetsNoMetaButStillItsRootName)
{
    // The root holds text and no element. The exact comparison below also shows that no XML
    // declaration is added to markup that came without one.
    auto note = MPEvernoteXMLNote::noteWithXMLString(QStringLiteral("<en-note>text only</en-note>"));
    ASSERT_TRUE(note);
    EXPECT_EQ(note->XMLString(), QStringLiteral("<html>text only</html>"));
}

TEST(EvernoteRendering, UnparsableMarkupIsWrittenUnchanged)
{
    // An unclosed div, text with no root at all, and an en-media closed by the wrong tag. In the
    // last one the hash equals the resource's, yet nothing is rewritten, because there is no
    // parsed tree to search.
    const QString cases[] = {
        QStringLiteral("<en-note><div>unclosed</en-note>"),
        QStringLiteral("plain words, no markup"),
        QStringLiteral("<en-note><en-media hash=\"ab\"></en-note>"),
    };
    for (const QString &content : cases) {
        EvernoteRendering rendering;
        Note note;
        note.content = content;
        note.resources = { evernoteTestResource(QStringLiteral("img"), QStringLiteral("image/png"), QByteArray::fromHex("ab")) };
        // Markup that does not parse is no rendering failure: the answer is still true, and the
        // page holds the note's own UTF-8 bytes.
        ASSERT_TRUE(rendering.render(note)) << content.toStdString();
        EXPECT_EQ(testsupport::readFile(rendering.indexPath), content.toUtf8());
        // The image is still written beside it, only not referenced.
        EXPECT_TRUE(QFileInfo::exists(rendering.noteFolder + QStringLiteral("/resources/img.png")));
    }
}

TEST(EvernoteRendering, ResourceNamesFromTheServiceStayInsideTheResourcesFolder)
{
    // Dots and slashes in a guid become one underscore each, so ../../escape turns into six
    // underscores and escape, while a hyphen stays. An empty guid falls back to resource, and a
    // mime type without a known extension gives the bare name.
    const struct
    {
        QString guid;
        QString mime;
        QString fileName;
    } cases[] = {
        { QStringLiteral("0b7e-44ac"), QStringLiteral("image/png"), QStringLiteral("0b7e-44ac.png") },
        { QStringLiteral("../../escape"), QStringLiteral("image/png"), QStringLiteral("______escape.png") },
        { QStringLiteral("/etc/passwd"), QStringLiteral("image/jpeg"), QStringLiteral("_etc_passwd.jpeg") },
        { QStringLiteral(".."), QStringLiteral("image/gif"), QStringLiteral("__.gif") },
        { QString(), QStringLiteral("image/png"), QStringLiteral("resource.png") },
        { QStringLiteral("raw"), QStringLiteral("image/x-unheard-of"), QStringLiteral("raw") },
    };
    for (const auto &c : cases)
        EXPECT_EQ(MPEvernoteRenderOperation::resourceFileName(evernoteTestResource(c.guid, c.mime, "h")), c.fileName)
            << c.guid.toStdString();

    EvernoteRendering rendering;
    Note note;
    note.content = evernoteNoteMarkup(QStringLiteral("<en-media hash=\"ab\"/>"));
    // A full rendering uses the cleaned name twice, for the file and for the src in the page. If
    // the two differed, the page would point at an image that is not there.
    note.resources = { evernoteTestResource(QStringLiteral("../../escape"), QStringLiteral("image/png"), QByteArray::fromHex("ab")) };
    ASSERT_TRUE(rendering.render(note));
    EXPECT_TRUE(QFileInfo::exists(rendering.noteFolder + QStringLiteral("/resources/______escape.png")));
    EXPECT_FALSE(QFileInfo::exists(rendering.storageFolder + QStringLiteral("/Notebook/escape.png")));
    EXPECT_TRUE(testsupport::readFile(rendering.indexPath).contains("src=\"resources/______escape.png\""));
}

TEST(EvernoteRendering, OnlyANoteFolderInsideTheStorageFolderIsRemoved)
{
    const QString storage = testsupport::freshFolder(QStringLiteral("evernote-storage"));
    const QString outside = testsupport::freshFolder(QStringLiteral("evernote-outside"));
    // keep.txt is the witness: if a folder were emptied through a link or a climbing path, this
    // file would go with it.
    ASSERT_TRUE(testsupport::writeFile(outside + QStringLiteral("/keep.txt"), "keep"));
    ASSERT_TRUE(QDir().mkpath(storage + QStringLiteral("/Notebook")));
    // QFile::link takes the target first and the link's name second. One link stands where a note
    // folder would be, the other where a notebook would be.
    ASSERT_TRUE(QFile::link(outside, storage + QStringLiteral("/Notebook/Linked.html")));
    ASSERT_TRUE(QFile::link(outside, storage + QStringLiteral("/LinkedNotebook")));

    // A link as the last part of the path is accepted, because what gets removed is the link
    // itself. A link higher up is refused, since the note folder would then really lie in outside.
    // Two .. steps from Notebook lead above the storage folder, so that path is refused too.
    const struct
    {
        const char *name;
        QString folder;
        bool made;
    } cases[] = {
        { "the storage folder itself", storage, false },
        { "a folder beside the storage folder", outside, false },
        { "climbing out by name", storage + QStringLiteral("/Notebook/../../") + QFileInfo(outside).fileName(), false },
        { "a notebook that is a link out", storage + QStringLiteral("/LinkedNotebook/Note.html"), false },
        { "a note folder that is a link out", storage + QStringLiteral("/Notebook/Linked.html"), true },
        { "a plain note folder", storage + QStringLiteral("/Notebook/Note.html"), true },
    };
    for (const auto &c : cases) {
        platform::ErrorPtr error;
        EXPECT_EQ(MPEvernoteRenderOperation::recreateNoteFolder(c.folder, storage, &error), c.made) << c.name;
        // An error is set exactly when the folder was not made, so the return value and the error
        // must agree.
        EXPECT_EQ(error == nullptr, c.made) << c.name;
        EXPECT_EQ(testsupport::readFile(outside + QStringLiteral("/keep.txt")), "keep") << c.name;
    }
    // The link was removed, not followed: a real folder stands in its place now.
    const QFileInfo replaced(storage + QStringLiteral("/Notebook/Linked.html"));
    EXPECT_FALSE(replaced.isSymLink());
    EXPECT_TRUE(replaced.isDir());
}

TEST(EvernoteRendering, EachRenderingStartsFromAnEmptyFolder)
{
    EvernoteRendering rendering;
    // The leftover is planted in the folder the operation is about to recreate. Without that step,
    // images the note no longer has would pile up beside the page.
    ASSERT_TRUE(testsupport::writeFile(rendering.noteFolder + QStringLiteral("/resources/old.png"), "old"));
    Note note;
    note.content = evernoteNoteMarkup(QString());
    ASSERT_TRUE(rendering.render(note));
    EXPECT_FALSE(QFileInfo::exists(rendering.noteFolder + QStringLiteral("/resources/old.png")));
    EXPECT_TRUE(QFileInfo::exists(rendering.indexPath));
}

TEST(EvernoteRendering, CancellingStopsTheImagesAndWritesNoPage)
{
    EvernoteRendering rendering;
    Note note;
    note.content = evernoteNoteMarkup(QStringLiteral("<en-media hash=\"01\"/><en-media hash=\"02\"/>"));
    note.resources = {
        evernoteTestResource(QStringLiteral("one"), QStringLiteral("image/png"), QByteArray::fromHex("01")),
        evernoteTestResource(QStringLiteral("two"), QStringLiteral("image/png"), QByteArray::fromHex("02")),
    };
    // The check turns true once a guid has been fetched, so it lets the first image through and
    // stops before the second. Cancelling is reported as true, not as a failure, so a caller
    // cannot tell it from a finished page by the return value alone.
    EXPECT_TRUE(rendering.render(note, [&rendering] { return !rendering.fetched.isEmpty(); }));
    EXPECT_EQ(rendering.fetched, QStringList({ QStringLiteral("one") }));
    EXPECT_FALSE(QFileInfo::exists(rendering.indexPath));
}
