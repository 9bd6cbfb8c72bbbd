/*
 * Feeds made-up HTTP responses to the web content factory and checks which document class comes
 * back, which file name it proposes and what it does with the bytes it receives. A case builds a
 * response with a helper, passes it to `contentsForURLResponse`, appends data in blocks and, where
 * a file is expected, closes the stream before asking for it. HTML pages are also asked for their
 * title between blocks, while still growing. The host and tablet cases write to the shared user
 * defaults and device, so they put both back before they end.
 */
#include "Sources/Controllers/ContentSources/Web/KRHTMLDocumentContent.h"
#include "Sources/Controllers/ContentSources/Web/KRImageDocumentContent.h"
#include "Sources/Controllers/ContentSources/Web/KRPDFDocumentContent.h"
#include "Sources/Controllers/ContentSources/Web/KRWebDocumentContent.h"

#include "Spoolcraft/PrintService/core/GBPrintingEnvironment.h"
#include "platform/Device.h"
#include "platform/UserDefaults.h"

#include "tests/support/TestSupport.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

// `fields` is taken by value, so adding the type changes only this copy. An empty `contentType`
// leaves the header out altogether rather than sending it blank, which is how a response without a
// type is made. A non-empty one replaces a `Content-Type` already in `fields`.
platform::HTTPURLResponsePtr webContentResponse(const char *url, const QString &contentType, QVariantMap fields = {})
{
    if (!contentType.isEmpty())
        fields.insert(QStringLiteral("Content-Type"), contentType);
    return std::make_shared<platform::HTTPURLResponse>(QUrl(QString::fromUtf8(url)), 200, fields);
}

const char *webContentKind(const KRWebContentPtr &content)
{
    // This has to come first: the `typeid` checks below dereference the pointer.
    if (!content)
        return "none";
    // `typeid` on the dereferenced pointer compares the exact class of the object, so a class
    // derived from one of these four is reported as "other" and not taken for its base, as a
    // `dynamic_cast` would do.
    if (typeid(*content) == typeid(KRHTMLDocumentContent))
        return "html";
    if (typeid(*content) == typeid(KRImageDocumentContent))
        return "image";
    if (typeid(*content) == typeid(KRPDFDocumentContent))
        return "pdf";
    if (typeid(*content) == typeid(KRWebDocumentContent))
        return "generic";
    return "other";
}

} // namespace

TEST(KRWebContentTest, ClassFollowsTheResponseTypeThenTheAddressExtension)
{
    const struct
    {
        const char *url;
        const char *type;
        const char *kind;
    } cases[] = {
        { "http://h/a.html", "text/html; charset=utf-8", "html" },
        { "http://h/a", "application/xhtml+xml", "html" },
        { "http://h/a.webarchive", "application/x-webarchive", "html" },
        { "http://h/p.png", "image/png", "image" },
        { "http://h/doc", "APPLICATION/PDF", "pdf" },
        { "http://h/f.pdf", "application/octet-stream", "pdf" },
        { "http://h/f.jpg", "application/octet-stream", "image" },
        { "http://h/f.txt", "application/octet-stream", "generic" },
        { "http://h/f.txt", "text/plain", "generic" },
        { "http://h/f.bin", "application/octet-stream", "generic" },
        { "http://h/f", "", "generic" },
    };
    for (const auto &c : cases)
        EXPECT_STREQ(
            webContentKind(KRWebContent::contentsForURLResponse(webContentResponse(c.url, c.type), std::nullopt)),
            c.kind)
            << c.url << " " << c.type;
    // No response gives no content at all, unlike a response without a type, which still gives the
    // generic class.
    EXPECT_FALSE(KRWebContent::contentsForURLResponse(nullptr, std::nullopt));
    // The type is compared without regard to case, whatever the response did to it.
    EXPECT_TRUE(KRPDFDocumentContent::acceptsMIMEType("APPLICATION/PDF"));
    EXPECT_TRUE(KRHTMLDocumentContent::acceptsMIMEType("TEXT/HTML"));
    EXPECT_FALSE(KRImageDocumentContent::acceptsMIMEType("application/pdf"));
}

TEST(KRWebContentTest, AddressesAndSuggestedNames)
{
    // `about:blank` parses as a URL but does not count as an address to load; neither do the two
    // empty forms below.
    EXPECT_FALSE(KRWebContent::isURLValid(QUrl("about:blank")));
    EXPECT_FALSE(KRWebContent::isURLValid(QUrl()));
    EXPECT_FALSE(KRWebContent::isURLValid(QUrl("")));
    EXPECT_TRUE(KRWebContent::isURLValid(QUrl("http://h/")));

    // An empty disposition takes the name from the address: the query is dropped and the type
    // supplies a missing extension, so `download?id=3` becomes `download.pdf`. With no path the
    // host serves, giving `h.html`, and a type without a known extension leaves `notes` as it is.
    // A name from the header keeps just its last part, for both kinds of slash. If nothing usable
    // is left, as with `..`, the address is used again: `x.pdf`.
    const struct
    {
        const char *url;
        const char *type;
        const char *disposition;
        const char *name;
    } cases[] = {
        { "http://h/a/report.pdf", "application/pdf", "", "report.pdf" },
        { "http://h/download?id=3", "application/pdf", "", "download.pdf" },
        { "http://h/x", "application/pdf", "attachment; filename=\"Q3 plan.pdf\"", "Q3 plan.pdf" },
        { "http://h/x", "application/pdf", "attachment; filename=\"../../etc/evil.pdf\"", "evil.pdf" },
        { "http://h/x", "application/pdf", "attachment; filename=\"..\\\\..\\\\evil.pdf\"", "evil.pdf" },
        { "http://h/x", "application/pdf", "attachment; filename=\"..\"", "x.pdf" },
        { "http://h/", "text/html", "", "h.html" },
        { "http://h/notes", "text/x-unknown", "", "notes" },
    };
    for (const auto &c : cases) {
        QVariantMap fields;
        // Tests the first character, so an empty string leaves the header out instead of sending
        // an empty one.
        if (*c.disposition)
            fields.insert("Content-Disposition", QString::fromUtf8(c.disposition));
        const auto response = webContentResponse(c.url, c.type, fields);
        EXPECT_EQ(KRWebContent::suggestedFileNameForResponse(*response), QString::fromUtf8(c.name))
            << c.url << " " << c.disposition;
    }

    // A name too long for a file is shortened before its extension, still whole characters, and
    // the body still finds its file.
    for (const QString &longName :
        { QString(300, QChar(0xE9)) + ".pdf", QString(300, 'n'), QString(150, QChar(0x1F600)) + ".pdf" }) {
        const auto response = webContentResponse("http://h/x", "application/pdf",
            { { "Content-Disposition", QStringLiteral("attachment; filename=\"%1\"").arg(longName) } });
        const QString name = KRWebContent::suggestedFileNameForResponse(*response);
        // The limit counts UTF-8 bytes, not characters. The first name holds 300 letters of two
        // bytes each plus `.pdf`, 604 bytes in all, so a check on `name.size()` would let far too
        // long a name through.
        EXPECT_LE(name.toUtf8().size(), 200);
        // Keeps the shortening from cutting away nearly the whole name, which the upper limit
        // alone would accept.
        EXPECT_GT(name.size(), 40);
        // The second name has no extension of its own, so here `.pdf` must come from the type and
        // still fit within the limit.
        EXPECT_TRUE(name.endsWith(".pdf")) << name.toStdString();
        // Half of a surrogate pair does not survive the way to UTF-8 and back, so an equal result
        // shows that the cut left no such half behind.
        EXPECT_EQ(QString::fromUtf8(name.toUtf8()), name);
        auto content = KRWebContent::contentsForURLResponse(response, std::nullopt);
        content->appendData("%PDF");
        content->closeDataStream();
        // An assertion and not an expectation, because the next line dereferences the file.
        ASSERT_TRUE(content->preparedDocumentFile());
        EXPECT_EQ(testsupport::readFile(content->preparedDocumentFile()->path()), "%PDF");
    }
}

TEST(KRWebContentTest, HTMLTitleAndCharsets)
{
    // Each list item is appended as a block of its own, so a test places a block boundary by
    // splitting its literal. The stream is left open, which means titles are read from a page
    // still loading. The cast is unchecked and relies on `text/html` giving the HTML class.
    auto html = [](const QString &charset, const QList<QByteArray> &blocks) {
        const QString type
            = charset.isEmpty() ? QStringLiteral("text/html") : QStringLiteral("text/html; charset=") + charset;
        auto content = std::static_pointer_cast<KRHTMLDocumentContent>(
            KRWebContent::contentsForURLResponse(webContentResponse("http://h/page", type), std::nullopt));
        for (const auto &block : blocks)
            content->appendData(block);
        return content;
    };

    EXPECT_EQ(html("", { "<html><head><TITLE> News </TITLE></head>" })->title(), "News");
    // White space is trimmed at both ends only; the line break inside the title stays.
    EXPECT_EQ(html("", { "<title>\n  Multi\nline \r\n</title>" })->title(), "Multi\nline");
    // The title is looked for in the first 4096 characters only.
    EXPECT_EQ(html("", { QByteArray(4090, ' ') + "<title>News</title>" })->title(), "");
    EXPECT_EQ(html("", { QByteArray(4070, ' ') + "<title>News</title>" })->title(), "News");
    // Not there yet: looked for again when asked again.
    auto growing = html("", { "<title>Ne" });
    EXPECT_EQ(growing->title(), "");
    growing->appendData("ws</title>");
    EXPECT_EQ(growing->title(), "News");

    // A character split between two blocks is still text.
    auto split = html("utf-8", { "<title>Caf\xC3", "\xA9</title>" });
    // The lone `\xC3` at the end of the first block is the start of a two-byte character. It has
    // to wait for the next block; judging it at once would turn the page raw.
    EXPECT_FALSE(split->isRaw());
    EXPECT_EQ(split->title(), QString::fromUtf8("Café"));
    // A charset nobody knows is read as UTF-8; Latin-1 as Latin-1.
    auto unknown = html("x-no-such-charset", { "<title>\xC3\xA9t\xC3\xA9</title>" });
    EXPECT_EQ(unknown->encodingName(), "utf-8");
    EXPECT_EQ(unknown->title(), QString::fromUtf8("été"));
    // `\xE9` followed by `t` is not valid UTF-8, so the right title can only come from decoding
    // with the charset named in the header.
    EXPECT_EQ(html("ISO-8859-1", { "<title>\xE9t\xE9</title>" })->title(), QString::fromUtf8("été"));

    // Bytes that are no UTF-8 turn the page raw for good, keeping every byte; the title is the name.
    auto broken = html("utf-8", { "<title>A</title>\xC3", "\xFF rest", "<title>B</title>" });
    // `\xC3` needs a continuation byte and `\xFF` is none, so the second block decides it. The
    // title `A`, already decodable by then, is given up as well, and the third block no longer
    // brings a title either.
    EXPECT_TRUE(broken->isRaw());
    EXPECT_FALSE(broken->decodedData().has_value());
    EXPECT_EQ(*broken->rawData(), QByteArray("<title>A</title>\xC3\xFF rest<title>B</title>"));
    EXPECT_EQ(broken->title(), "page.html");
    // The blocks hold 17, 6 and 16 bytes; the byte held back at the first boundary is counted
    // once.
    EXPECT_EQ(broken->receivedDataLength(), 39);

    // A web archive is never decoded.
    auto archive = KRWebContent::contentsForURLResponse(
        webContentResponse("http://h/saved.webarchive", "application/x-webarchive"), std::nullopt);
    archive->appendData("<title>Inside</title>");
    EXPECT_EQ(archive->title(), "saved.webarchive");
    EXPECT_FALSE(archive->preparedDocumentFile());
}

TEST(KRWebContentTest, ReadyHostsAndTabletRefresh)
{
    // These defaults are shared by the whole process. Both keys are removed at the end, or later
    // tests would see these hosts.
    auto &defaults = platform::UserDefaults::standard();
    defaults.setObject(
        QVariantList { "mail.portal.test", "maps.portal.test" }, KRHTMLDocumentContent::ReadyLoadHostsKey);
    defaults.setObject("search.portal.test", KRHTMLDocumentContent::RefreshSearchDomainKey);

    auto ready = [](const char *url, const char *type) {
        return KRWebContent::contentsForURLResponse(webContentResponse(url, type), std::nullopt)->readyLoadToWebView();
    };
    EXPECT_TRUE(ready("http://mail.portal.test/inbox", "text/html"));
    EXPECT_TRUE(ready("https://maps.portal.test/", "text/html; charset=utf-8"));
    EXPECT_FALSE(ready("https://maps.portal.test/", "application/xhtml+xml"));
    EXPECT_FALSE(ready("https://www.portal.test/", "text/html"));
    EXPECT_FALSE(ready("https://maps.portal.test/a.pdf", "application/pdf"));

    const QByteArray page
        = "<html><head><meta http-equiv=\"REFRESH\" content=\"0;URL='http://result.test/doc.pdf'\"></head>";
    // The response comes from `search.portal.test` every time, so the `other.test` case shows that
    // the host of the request is what counts. An empty `requestURL` stands for having no request.
    // The idiom is set before the content is made and goes back to Phone before the answer is
    // returned, so no case leaves the device as a tablet.
    auto refresh = [&](const char *requestURL, platform::Device::UserInterfaceIdiom idiom, const QByteArray &body) {
        platform::Device::current().setUserInterfaceIdiom(idiom);
        std::optional<platform::URLRequest> request;
        if (*requestURL)
            request = platform::URLRequest(QUrl(QString::fromUtf8(requestURL)));
        auto content = KRWebContent::contentsForURLResponse(
            webContentResponse("http://search.portal.test/q", "text/html"), request);
        content->appendData(body);
        const QUrl answer = content->redirectHTMLURL();
        platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Phone);
        return answer.toString();
    };
    using Idiom = platform::Device::UserInterfaceIdiom;
    EXPECT_EQ(refresh("http://search.portal.test/q?x", Idiom::Pad, page), "http://result.test/doc.pdf");
    EXPECT_EQ(refresh("http://search.portal.test/q?x", Idiom::Phone, page), "");
    EXPECT_EQ(refresh("", Idiom::Pad, page), "");
    EXPECT_EQ(refresh("http://other.test/q", Idiom::Pad, page), "");
    EXPECT_EQ(refresh("http://search.portal.test/q", Idiom::Pad, "<meta http-equiv=\"refresh\" content=\"0\">"), "");
    // The address stands after the tag's closing bracket, so it is not part of the refresh and
    // must not be picked up.
    EXPECT_EQ(
        refresh("http://search.portal.test/q", Idiom::Pad, "<meta http-equiv=\"refresh\">URL='http://x.test/'"), "");

    defaults.removeObjectForKey(KRHTMLDocumentContent::ReadyLoadHostsKey);
    defaults.removeObjectForKey(KRHTMLDocumentContent::RefreshSearchDomainKey);
    // With the keys gone the same host is refused, which shows that the list is read anew and not
    // kept from the first use.
    EXPECT_FALSE(ready("http://mail.portal.test/inbox", "text/html"));
}

TEST(KRWebContentTest, DocumentsGoIntoTemporaryFilesThatLeaveWithTheirContent)
{
    const QString folder = GBPrintingEnvironment::environment().temporaryFolderPath();
    QString path;
    {
        // A document without a single byte still gets its file, but not before the stream is
        // closed. The inner block ends the content's life, while `path` outlives it for the check
        // that follows.
        auto empty = KRWebContent::contentsForURLResponse(
            webContentResponse("http://h/empty.pdf", "application/pdf"), std::nullopt);
        EXPECT_FALSE(empty->preparedDocumentFile());
        empty->appendData(QByteArray());
        empty->closeDataStream();
        ASSERT_TRUE(empty->preparedDocumentFile());
        path = empty->preparedDocumentFile()->path();
        EXPECT_TRUE(QFileInfo(path).isFile());
        EXPECT_EQ(QFileInfo(path).size(), 0);
        EXPECT_EQ(empty->title(), "empty.pdf");
    }
    // Polls for the removal, so the file need not be gone at the very moment the block ends.
    EXPECT_TRUE(testsupport::waitUntil([&] { return !QFile::exists(path); }));

    QVariantMap fields { { "Content-Disposition", "attachment; filename=\"../../evil.png\"" },
        { "Content-Length", "6" } };
    auto image
        = KRWebContent::contentsForURLResponse(webContentResponse("http://h/x", "image/png", fields), std::nullopt);
    EXPECT_EQ(image->expectedContentLength(), 6);
    image->appendData("ab");
    image->appendData("cdef");
    image->closeDataStream();
    EXPECT_EQ(image->receivedDataLength(), 6);
    const QString saved = image->preparedDocumentFile()->path();
    // The folder parts of the suggested name are dropped, so the file lies directly in the
    // temporary folder and not two levels above it. The prefix checked next shows that the saved
    // name is not the bare suggested one.
    EXPECT_EQ(QFileInfo(saved).absolutePath(), QFileInfo(folder).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(saved).fileName().startsWith("tmp_"));
    EXPECT_TRUE(QFileInfo(saved).fileName().endsWith("evil.png"));
    EXPECT_EQ(testsupport::readFile(saved), "abcdef");
}
