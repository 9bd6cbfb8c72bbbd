// Road 3: e-mail. An IMAP account added through the add-account screens against a private dovecot
// over verified TLS, its inbox, a message (with a PDF attachment), the message's text printed, then,
// through the account's folders list and its inbox row, from the message again its PDF attachment; a
// POP3 account the same way with a single-part base64 message, whose printed page shows the text and
// never the header block.
#include "ApplicationRoad.h"
#include "FakeNetworkPrinter.h"
#include "MailTestPeers.h"
#include "TestCertificateAuthority.h"
#include "TestSupport.h"

#include "Sources/Controllers/ContentSources/Email/KREmailBoxTableViewCell.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

#include <QtCore/QBuffer>
#include <QtGui/QPageSize>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>

#include <gtest/gtest.h>

namespace {

using testsupport::FakeNetworkPrinter;

// A one-page PDF: a red band across its top half.
QByteArray invoicePDF()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(72);
    QPainter painter(&writer);
    painter.fillRect(QRect(30, 30, 535, 360), QColor(200, 30, 30));
    painter.end();
    return buffer.data();
}

QByteArray wrapped(const QByteArray &base64)
{
    QByteArray lines;
    for (qsizetype i = 0; i < base64.size(); i += 76)
        lines += base64.mid(i, 76) + "\r\n";
    return lines;
}

// A message with its text and a PDF attachment.
QByteArray messageWithAttachment()
{
    return "From: Harbour Office <office@harbour.test>\r\n"
           "To: reader@harbour.test\r\n"
           "Subject: Your invoice\r\n"
           "Date: Mon, 14 Dec 2026 09:00:00 +0000\r\n"
           "Message-ID: <invoice-1@harbour.test>\r\n"
           "MIME-Version: 1.0\r\n"
           "Content-Type: multipart/mixed; boundary=\"b1\"\r\n"
           "\r\n"
           "--b1\r\n"
           "Content-Type: text/plain; charset=utf-8\r\n"
           "\r\n"
           "Hello reader,\r\n\r\nYour invoice for the berth is attached.\r\n\r\nHarbour Office\r\n"
           "--b1\r\n"
           "Content-Type: application/pdf; name=\"invoice.pdf\"\r\n"
           "Content-Disposition: attachment; filename=\"invoice.pdf\"\r\n"
           "Content-Transfer-Encoding: base64\r\n"
           "\r\n"
        + wrapped(invoicePDF().toBase64()) + "--b1--\r\n";
}

// A single-part message whose text is base64.
QByteArray singlePartBase64Message()
{
    return "From: Ferry Desk <desk@ferry.test>\r\n"
           "To: poppy@ferry.test\r\n"
           "Subject: Timetable change\r\n"
           "Date: Mon, 14 Dec 2026 10:00:00 +0000\r\n"
           "Message-ID: <timetable-1@ferry.test>\r\n"
           "MIME-Version: 1.0\r\n"
           "Content-Type: text/plain; charset=utf-8\r\n"
           "Content-Transfer-Encoding: base64\r\n"
           "\r\n"
        + wrapped(QByteArray("The first ferry now leaves at seven.\r\nThe last one at ten.\r\n").toBase64());
}

class RoadEmailTest : public testsupport::ApplicationRoad
{
protected:
    void SetUp() override
    {
        ApplicationRoad::SetUp();
        const auto *ca = testsupport::MailCertificateFiles::shared();
        ASSERT_NE(ca, nullptr) << "openssl could not make the test certificate authority";
        // The test authority is trusted as a person trusts it (SSL_CERT_FILE, the application's TLS
        // configuration): the connection is verified.
        trusted = std::make_unique<testsupport::ScopedTrustedAuthority>(QSslCertificate(ca->authorityCertificate()));
        server = testsupport::DovecotServer::start({
            // A second folder beside the inbox: the account's folders list is one tap away (List).
            { QStringLiteral("reader@harbour.test"), QStringLiteral("tide-table-42"), { messageWithAttachment() },
                { { QStringLiteral(".Archive"), {} } } },
            { QStringLiteral("poppy@ferry.test"), QStringLiteral("gangway-7"), { singlePartBase64Message() }, {} },
        });
        ASSERT_TRUE(server) << "dovecot could not start (see .ci/packages.txt)";
        FakeNetworkPrinter::Options options;
        options.announceName = QStringLiteral("Study Printer");
        printer = std::make_unique<FakeNetworkPrinter>(options);
        ASSERT_NO_FATAL_FAILURE(startPrinter(*printer));
        printer->sink().setAcceptsAgain(true);
    }

    // The add-account screens: the other-server choice, the protocol, the fields, Sign In.
    void addAccount(bool imap, const QString &address, const QString &description, const QString &password,
        quint16 port, int firstShot)
    {
        const auto step = [&](int n, const char *name) {
            return QStringLiteral("%1-%2").arg(firstShot + n, 2, 10, QLatin1Char('0')).arg(QLatin1String(name));
        };
        tapText(QStringLiteral("Add Account"));
        ASSERT_TRUE(waitForText(QStringLiteral("Other…"))) << qPrintable(shownTextsJoined());
        shot(step(0, "providers"));
        tapText(QStringLiteral("Other…"));
        ASSERT_TRUE(waitForText(QStringLiteral("Sign In"))) << qPrintable(shownTextsJoined());
        tapText(imap ? QStringLiteral("IMAP") : QStringLiteral("POP"));
        ASSERT_NO_FATAL_FAILURE(typeInto(QStringLiteral("name@example.com"), address));
        ASSERT_NO_FATAL_FAILURE(typeInto(QStringLiteral("My e-mail account"), description));
        ASSERT_NO_FATAL_FAILURE(typeInto(QStringLiteral("Required"), password));
        platform::ui::TextField *host = nullptr;
        ASSERT_TRUE(testsupport::waitUntil([&] {
            for (auto *field : shownFields())
                if (field->placeholder().contains(QLatin1Char('.')) && field->placeholder() != QStringLiteral("name@example.com"))
                    host = field;
            return host != nullptr;
        })) << "no host name field";
        ASSERT_NO_FATAL_FAILURE(typeInto(host, QStringLiteral("127.0.0.1")));
        // SSL on: the switch at the right end of its row.
        {
            platform::ui::View *label = findText(QStringLiteral("Use SSL"));
            ASSERT_NE(label, nullptr) << qPrintable(shownTextsJoined());
            const int y = label->mapTo(&window(), label->rect().center()).y();
            tapAt(QPoint(window().width() - 45, y));
        }
        platform::ui::TextField *portField = nullptr;
        for (auto *field : shownFields())
            if (!field->text().isEmpty() && field->text().toInt() > 0)
                portField = field;
        ASSERT_NE(portField, nullptr) << "no port field";
        ASSERT_NO_FATAL_FAILURE(typeInto(portField, QString::number(port)));
        shot(step(1, "account"));
        ASSERT_TRUE(waitForEnabled(QStringLiteral("Sign In"))) << "Sign In stays greyed out";
        tapText(QStringLiteral("Sign In"));
        ASSERT_TRUE(waitForGone(QStringLiteral("Verifying account…"), 60000)) << qPrintable(shownTextsJoined());
        ASSERT_TRUE(waitForGone(QStringLiteral("Sign In"), 30000)) << qPrintable(shownTextsJoined());
        shot(step(2, "added"));
        ASSERT_TRUE(waitForAddedToastGone()) << qPrintable(shownTextsJoined());
    }

    // The row of the folders list that shows the mailbox's name, there to tap (the navigation bar's
    // title may read the same).
    platform::ui::View *mailboxRow(const QString &name)
    {
        for (auto *cell : window().findChildren<KREmailBoxTableViewCell *>())
            for (auto *label : cell->findChildren<platform::ui::Label *>())
                if (label->text() == name && isTappable(label))
                    return label;
        return nullptr;
    }

    // Print on the preview on show; its end; Done. The job's stream.
    QByteArray printShown(const QString &printedShot)
    {
        tapText(QStringLiteral("Print"));
        EXPECT_NO_FATAL_FAILURE(seePrintingComplete(*printer));
        shot(printedShot);
        tapText(QStringLiteral("Done"));
        EXPECT_TRUE(waitForGone(QStringLiteral("Printing complete")));
        return takeJob(*printer);
    }

    std::unique_ptr<testsupport::ScopedTrustedAuthority> trusted;
    std::unique_ptr<testsupport::DovecotServer> server;
    std::unique_ptr<FakeNetworkPrinter> printer;
};

TEST_F(RoadEmailTest, ImapAccountAddedAndItsMessagePrints)
{
    prefix = QStringLiteral("ROAD-03-imap");
    setDevice(false);
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(waitForText(QStringLiteral("Study Printer"), 30000)) << qPrintable(shownTextsJoined());
    shot(QStringLiteral("01-home"));
    testsupport::StallWatchdog watchdog;
    tapText(QStringLiteral("E-mail"));
    ASSERT_TRUE(waitForText(QStringLiteral("Add Account"))) << qPrintable(shownTextsJoined());
    shot(QStringLiteral("02-email"));
    ASSERT_NO_FATAL_FAILURE(
        addAccount(true, QStringLiteral("reader@harbour.test"), QStringLiteral("Harbour"), QStringLiteral("tide-table-42"), server->imapsPort, 3));

    // The new account opens on its inbox; the message.
    ASSERT_TRUE(waitForText(QStringLiteral("Your invoice"), 30000)) << qPrintable(shownTextsJoined());
    shot(QStringLiteral("07-messages"));
    tapText(QStringLiteral("Your invoice"));
    // The message's parts, its text chosen: Print (1).
    ASSERT_TRUE(waitForText(QStringLiteral("invoice.pdf"), 60000)) << qPrintable(shownTextsJoined());
    ASSERT_TRUE(waitForEnabled(QStringLiteral("Print (1)"), 60000)) << qPrintable(shownTextsJoined());
    ASSERT_TRUE(shotWithWebViewInk(QStringLiteral("08-message"))) << "the message's text is not drawn";
    tapText(QStringLiteral("Print (1)"));
    ASSERT_TRUE(waitForShown(QStringLiteral("Print"), 60000)) << qPrintable(shownTextsJoined());
    ASSERT_NO_FATAL_FAILURE(putAwayPreviewHints(QStringLiteral("09-preview-hints")));
    ASSERT_TRUE(waitForText(QStringLiteral("Study Printer"))) << qPrintable(shownTextsJoined());
    ASSERT_TRUE(waitForEnabled(QStringLiteral("Print"), 60000)) << qPrintable(shownTextsJoined());
    shot(QStringLiteral("10-message-preview"));
    {
        const QByteArray stream = printShown(QStringLiteral("11-message-printed"));
        ASSERT_TRUE(stream.startsWith("%PDF")) << stream.left(16).toHex().constData();
        EXPECT_GE(testsupport::pdfPageCount(stream), 1);
        QString error;
        const QString text = testsupport::pageText(testsupport::pdfPage(stream, 1, 150), &error);
        EXPECT_TRUE(text.contains(QStringLiteral("invoice for the berth"))) << qPrintable(text) << qPrintable(error);
    }

    // A print that went well closes the source's screens: back to the message through E-mail, the
    // account and its inbox, as a person goes.
    ASSERT_TRUE(waitForText(QStringLiteral("E-mail"), 30000)) << qPrintable(shownTextsJoined());
    shot(QStringLiteral("12-home-again"));
    tapText(QStringLiteral("E-mail"));
    ASSERT_TRUE(waitForText(QStringLiteral("Harbour"), 30000)) << qPrintable(shownTextsJoined());
    shot(QStringLiteral("13-accounts"));
    tapText(QStringLiteral("Harbour"));
    // The account opens on its inbox by itself; its folders are behind List.
    ASSERT_TRUE(waitForText(QStringLiteral("Your invoice"), 30000)) << qPrintable(shownTextsJoined());
    ASSERT_TRUE(testsupport::waitUntil([&] { return barItem(false) != nullptr; })) << "no List button";
    shot(QStringLiteral("14-inbox"));
    ASSERT_NO_FATAL_FAILURE(tapRightBarItem(0));
    platform::ui::View *inbox = nullptr;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return (inbox = mailboxRow(QStringLiteral("INBOX"))) && mailboxRow(QStringLiteral("Archive"));
    })) << qPrintable(shownTextsJoined());
    shot(QStringLiteral("15-mailboxes"));
    // The inbox row: the folders slide away, its messages full width again.
    tapView(inbox);
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return !mailboxRow(QStringLiteral("INBOX")) && findText(QStringLiteral("Your invoice"));
    })) << qPrintable(shownTextsJoined());
    shot(QStringLiteral("16-messages"));
    tapText(QStringLiteral("Your invoice"));
    // The attachment ticked, the text left out: Print (1) prints the PDF alone.
    ASSERT_TRUE(waitForText(QStringLiteral("invoice.pdf"), 60000)) << qPrintable(shownTextsJoined());
    ASSERT_TRUE(waitForEnabled(QStringLiteral("Print (1)"), 60000)) << qPrintable(shownTextsJoined());
    ASSERT_TRUE(waitForWebViewInk()) << "the message's text is not drawn";
    tapText(QStringLiteral("invoice.pdf"));
    ASSERT_TRUE(waitForEnabled(QStringLiteral("Print (2)"))) << qPrintable(shownTextsJoined());
    tapText(QStringLiteral("Message text"));
    ASSERT_TRUE(waitForEnabled(QStringLiteral("Print (1)"))) << qPrintable(shownTextsJoined());
    shot(QStringLiteral("17-attachment-chosen"));
    tapText(QStringLiteral("Print (1)"));
    ASSERT_TRUE(waitForShown(QStringLiteral("Print"), 60000)) << qPrintable(shownTextsJoined());
    ASSERT_NO_FATAL_FAILURE(putAwayPreviewHints(QStringLiteral("18-attachment-hints")));
    ASSERT_TRUE(waitForText(QStringLiteral("Study Printer"))) << qPrintable(shownTextsJoined());
    ASSERT_TRUE(waitForEnabled(QStringLiteral("Print"), 60000)) << qPrintable(shownTextsJoined());
    shot(QStringLiteral("19-attachment-preview"));
    {
        const QByteArray stream = printShown(QStringLiteral("20-attachment-printed"));
        const testsupport::StallWatchdog::Pause reading;
        ASSERT_TRUE(stream.startsWith("%PDF")) << stream.left(16).toHex().constData();
        EXPECT_EQ(testsupport::pdfPageCount(stream), 1);
        // The invoice's red band across the top half of the page, and nothing of the message text.
        const QImage page = testsupport::pdfPage(stream, 1, 40);
        ASSERT_FALSE(page.isNull());
        const auto isRed = [](QRgb pixel) { return qRed(pixel) > 150 && qGreen(pixel) < 90 && qBlue(pixel) < 90; };
        int redTop = 0, redBottom = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                (y < page.height() / 2 ? redTop : redBottom) += isRed(page.pixel(x, y)) ? 1 : 0;
        EXPECT_GT(redTop, page.width() * page.height() / 5) << page.width() << "x" << page.height();
        EXPECT_LT(redBottom, redTop / 10);
        QString error;
        const QString text = testsupport::pageText(testsupport::pdfPage(stream, 1, 150), &error);
        EXPECT_FALSE(text.contains(QStringLiteral("berth"))) << qPrintable(text);
    }
    watchdog.report("on the IMAP road");
}

// A POP3 account added through the same screens; its single-part base64 message printed: the page
// shows the text, never the header block.
TEST_F(RoadEmailTest, Pop3SinglePartBase64MessagePrintsItsTextOnly)
{
    prefix = QStringLiteral("ROAD-03-pop");
    setDevice(false);
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(waitForText(QStringLiteral("Study Printer"), 30000)) << qPrintable(shownTextsJoined());
    testsupport::StallWatchdog watchdog;
    tapText(QStringLiteral("E-mail"));
    ASSERT_TRUE(waitForText(QStringLiteral("Add Account"))) << qPrintable(shownTextsJoined());
    ASSERT_NO_FATAL_FAILURE(
        addAccount(false, QStringLiteral("poppy@ferry.test"), QStringLiteral("Ferry"), QStringLiteral("gangway-7"), server->pop3sPort, 1));
    ASSERT_TRUE(waitForText(QStringLiteral("Timetable change"), 30000)) << qPrintable(shownTextsJoined());
    shot(QStringLiteral("04-messages"));
    tapText(QStringLiteral("Timetable change"));
    // A message of one part: its text, and Print.
    ASSERT_TRUE(waitForEnabled(QStringLiteral("Print"), 60000)) << qPrintable(shownTextsJoined());
    ASSERT_TRUE(shotWithWebViewInk(QStringLiteral("05-message"))) << "the message's text is not drawn";
    tapText(QStringLiteral("Print"));
    ASSERT_TRUE(waitForShown(QStringLiteral("Preview"), 60000)) << qPrintable(shownTextsJoined());
    ASSERT_NO_FATAL_FAILURE(putAwayPreviewHints(QStringLiteral("06-preview-hints")));
    ASSERT_TRUE(waitForText(QStringLiteral("Study Printer"), 60000)) << qPrintable(shownTextsJoined());
    ASSERT_TRUE(waitForEnabled(QStringLiteral("Print"), 60000)) << qPrintable(shownTextsJoined());
    shot(QStringLiteral("07-preview"));
    {
        const QByteArray stream = printShown(QStringLiteral("08-printed"));
        watchdog.report("on the POP3 road");
        ASSERT_TRUE(stream.startsWith("%PDF"));
        QString error;
        const QString text = testsupport::pageText(testsupport::pdfPage(stream, 1, 150), &error);
        EXPECT_TRUE(text.contains(QStringLiteral("first ferry now leaves at seven"))) << qPrintable(text) << qPrintable(error);
        // The text alone: no header field, no encoded text.
        for (const char *header : { "desk@ferry.test", "Subject", "Content-Transfer-Encoding", "base64", "VGhl" })
            EXPECT_FALSE(text.contains(QLatin1String(header), Qt::CaseInsensitive)) << header << " in: " << qPrintable(text);
    }
}

} // namespace
