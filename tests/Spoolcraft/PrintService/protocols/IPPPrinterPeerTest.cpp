// The IPP client against a real printer: the simulated IPP Everywhere printer on loopback, read
// also with the system's own IPP test tool for comparison.
#include "Spoolcraft/PrintService/protocols/IPPRequest.h"
#include "Spoolcraft/PrintService/protocols/IPPResponse.h"

#include "IppPrinterLauncher.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

namespace {

// One attribute as printed by the tool. The syntax keeps its "1setOf " prefix for multiple values,
// and the value is the unparsed rest of the line.
struct ToolAttribute
{
    QString syntax;
    QString value;
};

// "name (syntax) = value" lines of the response part of `ipptool -tv`.
QMap<QString, ToolAttribute> readToolOutput(const QByteArray &output)
{
    QMap<QString, ToolAttribute> attributes;
    const QStringList lines = QString::fromUtf8(output).split(QLatin1Char('\n'));
    // Exactly eight leading spaces are required before the name, so lines with deeper or shallower
    // indentation are passed over.
    static const QRegularExpression line(QStringLiteral("^ {8}([a-z0-9-]+) \\(([^)]+)\\) = (.*)$"));
    // Attribute lines count only once a status-code line has been seen. Otherwise lines of the
    // same shape printed before the response would end up in the map.
    bool inResponse = false;
    for (const QString &text : lines) {
        if (text.trimmed().startsWith(QLatin1String("status-code =")))
            inResponse = true;
        const auto match = line.match(text);
        // A name that occurs again replaces the earlier entry, which is also how the test below
        // collects its own attributes.
        if (inResponse && match.hasMatch())
            attributes.insert(match.captured(1), { match.captured(2), match.captured(3) });
    }
    return attributes;
}

// Translates a value's syntax name into the tool's spelling. A set is named after its first
// element, so two keywords become "1setOf keyword", while a set of one is plain "keyword".
QString toolSyntax(const IPPValue &value)
{
    const QList<IPPValuePtr> values = value.arrayValue();
    // An empty arrayValue() means a single value, which then describes itself. Both branches refer
    // to existing objects, so nothing is copied and calls still reach the concrete type; `values`
    // keeps the element alive.
    const IPPValue &one = values.isEmpty() ? value : *values.first();
    QString name = one.syntaxName();
    static const QMap<QString, QString> renamed = { { QStringLiteral("begCollection"), QStringLiteral("collection") },
        { QStringLiteral("mimeMediaName"), QStringLiteral("mimeMediaType") },
        { QStringLiteral("noValue"), QStringLiteral("no-value") } };
    // Names missing from the table pass through unchanged.
    name = renamed.value(name, name);
    return values.size() > 1 ? QStringLiteral("1setOf ") + name : name;
}

// Our reading in the tool's notation, for the syntaxes whose text both spell alike.
std::optional<QString> toolValue(const IPPValue &value)
{
    // A single value is represented by one null entry, so the loop runs once and falls back to the
    // value itself.
    const QList<IPPValuePtr> values
        = value.arrayValue().isEmpty() ? QList<IPPValuePtr> { nullptr } : value.arrayValue();
    QStringList parts;
    // One element of another syntax makes the whole result empty, and the caller then compares the
    // syntax but not the text.
    for (const IPPValuePtr &element : values) {
        const IPPValue &one = element ? *element : value;
        const int tag = one.tag();
        // Tag 0x41 is accepted only for a value that stands alone; a set of several such values is
        // left out of the text comparison.
        if (tag == 0x21 || (tag >= 0x44 && tag <= 0x49) || tag == 0x42 || (tag == 0x41 && values.size() == 1))
            parts << one.stringValue();
        else if (tag == 0x22)
            parts << (one.boolValue() ? QStringLiteral("true") : QStringLiteral("false"));
        else if (tag == 0x31)
            parts << one.dateTimeValue().toUTC().toString(Qt::ISODate);
        else
            return std::nullopt;
    }
    // Elements are joined by a bare comma, so the keywords a4 and letter become "a4,letter".
    return parts.join(QLatin1Char(','));
}

} // namespace

// Reads the same printer twice, once through IPPRequest and once through ipptool, and compares
// names, then syntaxes, then those values whose text can be compared. Afterwards it checks the
// icon list, the command-line reader and a request to a path the printer does not serve.
TEST(IPPPrinterPeerTest, GetPrinterAttributesReadsWhatTheIPPToolReads)
{
    if (!testsupport::IppPrinterLauncher::available() || !testsupport::haveProgram(QStringLiteral("ipptool")))
        GTEST_SKIP() << "needs ippeveprinter, ipptool, avahi-daemon, dbus-daemon, unshare, ip and root";
    testsupport::IppPrinterLauncher printer;
    QString why;
    ASSERT_TRUE(printer.start(QStringLiteral("Orvio Loopback"), &why)) << why.toStdString();

    std::shared_ptr<IPPResponse> response;
    platform::ErrorPtr error;
    bool answered = false;
    auto request = IPPRequest::printerAttributesRequest(printer.printerURI());
    // media-col-database is asked for by name because IPP leaves it out of "all".
    request->setRequestedAttributes({ QStringLiteral("all"), QStringLiteral("media-col-database") });
    request->sendTo(
        printer.printerURI(), [&](IPPRequest *, const std::shared_ptr<IPPResponse> &r, const platform::ErrorPtr &e) {
            response = r;
            error = e;
            answered = true;
        });
    // The answer arrives through the callback, so response and error mean nothing until `answered`
    // is true.
    ASSERT_TRUE(testsupport::waitUntil([&] { return answered; }, 20000));
    request->cancel();
    ASSERT_TRUE(response) << (error ? error->localizedDescription().toStdString() : std::string());
    EXPECT_FALSE(error);
    EXPECT_TRUE(response->successfulOk());

    const auto tool = testsupport::runProcess(QStringLiteral("ipptool"),
        { QStringLiteral("-tv"), printer.printerURI().toString(), QStringLiteral("get-printer-attributes.test") });
    const QMap<QString, ToolAttribute> expected = readToolOutput(tool.out);
    // Without this floor, a failed tool run or an unreadable output format would leave the map
    // nearly empty and the loop below with little to check. The tool's output is printed to show
    // which it was.
    ASSERT_GT(expected.size(), 40) << tool.out.toStdString() << tool.err.toStdString();

    QMap<QString, IPPAttributePtr> ours;
    // The groups are flattened into one map by name, because readToolOutput does not keep the
    // groups apart either.
    for (const IPPAttributeGroupPtr &group : response->groups())
        for (const IPPAttributePtr &attribute : group->attributes())
            ours.insert(attribute->name(), attribute);
    // Times of day may tick between the two reads.
    const QStringList volatileNames = { QStringLiteral("printer-current-time"), QStringLiteral("printer-up-time"),
        QStringLiteral("printer-config-change-time"), QStringLiteral("printer-state-change-time") };
    // QMap returns its keys sorted, so this compares the sets of names regardless of the order in
    // which either side received them.
    EXPECT_EQ(QStringList(ours.keys()), QStringList(expected.keys()));
    int compared = 0;
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        const IPPAttributePtr attribute = ours.value(it.key());
        // A missing name has already been reported by the key comparison, so it is skipped here
        // instead of dereferencing a null pointer.
        if (!attribute || !attribute->value())
            continue;
        // The syntax check comes before the skip below, so time attributes are still checked for
        // their type even though their values may differ.
        EXPECT_EQ(toolSyntax(*attribute->value()), it.value().syntax) << it.key().toStdString();
        const auto value = toolValue(*attribute->value());
        if (!value || volatileNames.contains(it.key()) || it.key().endsWith(QLatin1String("date-time")))
            continue;
        EXPECT_EQ(*value, it.value().value) << it.key().toStdString();
        ++compared;
    }
    // Guards against the loop passing because toolValue declined nearly all attributes.
    EXPECT_GT(compared, 20);

    // The three icons the printer lists; the icon manager takes the middle one.
    const QVariantList icons = response->printerAttributes()->value(QStringLiteral("printer-icons")).toList();
    // This has to be an assertion, since the next line reads index 1.
    ASSERT_EQ(icons.size(), 3);
    EXPECT_TRUE(icons.at(1).toUrl().path().endsWith(QLatin1String("/icon.png")));

    // The command-line reader prints the same attributes.
    const QString command = QCoreApplication::applicationDirPath() + QStringLiteral("/orvio-ipp");
    // The command is looked up beside the test executable. If it is not there, these checks are
    // passed over without a skip message.
    if (QFile::exists(command)) {
        const auto printed = testsupport::runProcess(command, { printer.printerURI().toString() });
        EXPECT_TRUE(printed.ok) << printed.err.toStdString();
        const QString text = QString::fromUtf8(printed.out);
        EXPECT_TRUE(text.contains(QStringLiteral("printer-name (nameWithoutLanguage) = Orvio Loopback")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("media-supported (1setOf keyword) = ")
            + expected.value(QStringLiteral("media-supported")).value));
        // A URL that does not name a printer must end the command with exit code 2.
        EXPECT_EQ(testsupport::runProcess(command, { QStringLiteral("file:///etc/passwd") }).exitCode, 2);
    }

    // The printer does not answer the path the icon retriever asks.
    bool iconPathAnswered = false;
    std::shared_ptr<IPPResponse> iconPathResponse;
    // Only the path differs from the working request. The changed URL is used both inside the
    // request and as the place to send it.
    QUrl iconTarget = printer.printerURI();
    iconTarget.setPath(QStringLiteral("/ipp/printer"));
    auto iconRequest = IPPRequest::printerAttributesRequest(iconTarget);
    iconRequest->sendTo(
        iconTarget, [&](IPPRequest *, const std::shared_ptr<IPPResponse> &r, const platform::ErrorPtr &) {
            iconPathResponse = r;
            iconPathAnswered = true;
        });
    ASSERT_TRUE(testsupport::waitUntil([&] { return iconPathAnswered; }, 20000));
    iconRequest->cancel();
    ASSERT_TRUE(iconPathResponse);
    // The refusal is a proper IPP response with an error status, which is why the response pointer
    // must be set.
    EXPECT_EQ(iconPathResponse->statusCode(), 0x0406);
}

namespace {

// Hands a document to the request.
struct IPPPrinterPeerDocument : IPPRequestDelegate
{
    // The request receives a plain pointer to this member and the delegate keeps ownership, so the
    // delegate has to outlive the transfer.
    QBuffer document;
    QIODevice *dataStreamForRequest(IPPRequest *) override { return &document; }
};

} // namespace

// A Print-Job whose document goes out chunked behind the request is taken by a real printer.
TEST(IPPPrinterPeerTest, PrintJobWithAChunkedDocumentIsAccepted)
{
    if (!testsupport::IppPrinterLauncher::available())
        GTEST_SKIP() << "needs ippeveprinter, avahi-daemon, dbus-daemon, unshare, ip and root";
    testsupport::IppPrinterLauncher printer;
    QString why;
    ASSERT_TRUE(printer.start(QStringLiteral("Orvio Chunked"), &why)) << why.toStdString();

    // The printer spools the document without reading its pages: the raster's sync word is enough.
    IPPPrinterPeerDocument delegate;
    // QBuffer accepts setData only while it is closed, so the content is set before the request
    // gets to use it. The document is 4 + 20000 = 20004 bytes long.
    delegate.document.setData("RaS2" + QByteArray(20000, '\0'));
    auto request = IPPRequest::jobPrintRequest(printer.printerURI());
    request->addOperationValue(IPPValue::nameWithoutLanguage(QStringLiteral("chunked")), QStringLiteral("job-name"));
    request->addOperationValue(
        IPPValue::MIMEMediaType(QStringLiteral("image/pwg-raster")), QStringLiteral("document-format"));
    // The delegate must be in place before sendTo, since it supplies the document. It is declared
    // ahead of the request and is therefore destroyed after it.
    request->setDelegate(&delegate);

    std::shared_ptr<IPPResponse> response;
    platform::ErrorPtr error;
    bool answered = false;
    request->sendTo(
        printer.printerURI(), [&](IPPRequest *, const std::shared_ptr<IPPResponse> &r, const platform::ErrorPtr &e) {
            response = r;
            error = e;
            answered = true;
        });
    ASSERT_TRUE(testsupport::waitUntil([&] { return answered; }, 20000));
    request->cancel();
    ASSERT_TRUE(response) << (error ? error->localizedDescription().toStdString() : std::string());
    EXPECT_TRUE(response->successfulOk()) << response->description().toStdString();
    // A positive id shows that the printer created a job and did not merely answer.
    EXPECT_GT(response->jobId().toLongLong(), 0);
    // Nothing may be left to read in the buffer once the printer has answered.
    EXPECT_TRUE(delegate.document.atEnd());
}
