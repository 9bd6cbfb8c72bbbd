#pragma once

// The dovecot of the mail tests, started once per test binary with every mailbox they use. Tests
// that change a mailbox use one of their own.

#include "MailTestPeers.h"
#include "TestCertificateAuthority.h"
#include "TestSupport.h"

#include "platform/mail/MailTransport.h"

namespace testsupport {

inline QByteArray testMailMessage(int number)
{
    return QStringLiteral("From: Sender %1 <sender%1@example.org>\r\nTo: reader@example.org\r\n"
                          "Subject: Message %1\r\nDate: Mon, 7 Dec 2026 10:%2:00 +0000\r\n"
                          "Message-ID: <m%1@example.org>\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n"
                          "Body of message %1.\r\n.dot-stuffed line\r\n")
        .arg(number)
        .arg(number % 60, 2, 10, QLatin1Char('0'))
        .toUtf8();
}

inline QByteArray testMailFixture(const QString &name)
{
    return readFile(sourcePath(QStringLiteral("tests/Sources/Controllers/ContentSources/Email/fixtures/") + name));
}

// Users: "kit" (three fixture messages), "bulk" (120 generated ones), "deleter" and "missing" (four
// generated ones each, changed by their tests), "form@example.org" (one message; known by its long
// name only), "corp/user" (one message; a name qualified by a Windows-style domain, password
// "secret-corp"), "imap" (the IMAP fixture: imapFixtureMessages() and 21 generated ones in INBOX, two in
// INBOX.Work, one in INBOX.Résumé, and INBOX.Archive only as the parent of INBOX.Archive.2024) and
// "imapflags" (the first IMAP fixture message, changed by its test), all with the password
// "secret-" + the user name.
inline QStringList imapFixtureMessages()
{
    return { QStringLiteral("imap-pdf-image.eml"), QStringLiteral("related.eml"), QStringLiteral("markup-plain.eml"),
        QStringLiteral("alternative.eml"), QStringLiteral("two-plain.eml"), QStringLiteral("signed.eml"),
        QStringLiteral("mixed-in-alternative.eml"), QStringLiteral("plain.eml"), QStringLiteral("search-marks.eml") };
}

// Messages of user "printed" (password "secret-printed"), one per way a text travels: its subject
// names the case, and its text reads the same in every case once decoded.
struct PrintedMailMessage
{
    QString subject;
    QByteArray message;
};

inline QList<PrintedMailMessage> printedMailMessages()
{
    const auto message = [](const char *subject, const QByteArray &headers, const QByteArray &body) {
        return PrintedMailMessage { QString::fromLatin1(subject),
            QByteArray("From: Ann Lee <ann@example.org>\r\nTo: reader@example.org\r\n"
                       "Date: Mon, 7 Dec 2026 10:00:00 +0000\r\nMIME-Version: 1.0\r\nSubject: ")
                + subject + "\r\n" + headers + "\r\n" + body };
    };
    return {
        message("plain", "Content-Type: text/plain; charset=utf-8\r\n",
            "Se\xc3\xb1or M\xc3\xbcller wrote:\r\nthe second line.\r\n"),
        message("base64", "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n",
            QByteArray("Se\xc3\xb1or M\xc3\xbcller wrote:\r\nthe second line.\r\n").toBase64() + "\r\n"),
        message("quoted-printable",
            "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n",
            "Se=C3=B1or M=C3=BCller =\r\nwrote:\r\nthe second line.\r\n"),
        message("latin-1", "Content-Type: text/plain; charset=iso-8859-1\r\nContent-Transfer-Encoding: 8bit\r\n",
            "Se\xf1or M\xfcller wrote:\r\nthe second line.\r\n"),
        message("attachment", "Content-Type: multipart/mixed; boundary=\"b1\"\r\n",
            "--b1\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
            "Se=C3=B1or M=C3=BCller wrote:\r\nthe second line.\r\n"
            "--b1\r\nContent-Type: application/pdf; name=\"report.pdf\"\r\n"
            "Content-Disposition: attachment; filename=\"report.pdf\"\r\nContent-Transfer-Encoding: base64\r\n\r\n"
                + QByteArray("%PDF-1.4\n%%EOF\n").toBase64() + "\r\n--b1--\r\n"),
        // A header line whose line end comes just after 64 KiB: a reader in 64 KiB pieces meets the
        // end alone at the start of a piece.
        message("long-header",
            "X-Long: " + QByteArray(64 * 1024 - 1 - 8, 'a') + "\r\nContent-Type: text/plain; charset=utf-8\r\n",
            "Se\xc3\xb1or M\xc3\xbcller wrote:\r\nthe second line.\r\n"),
    };
}

// A message of user "printed" after those above: text alone, without a header block.
inline QByteArray headerlessMailMessage()
{
    return "Hello there,\r\nno header line above this one.\r\n";
}

// Messages of user "shapes" (password "secret-shapes"), shaped as real-world mail that printed an
// empty page or lost its sender, date or subject: fixture name and the text a reader must get.
struct ShapedMailMessage
{
    QString fixture;
    QString subject;
    QString text;
};

inline QList<ShapedMailMessage> shapedMailMessages()
{
    return {
        { QStringLiteral("no-mime.eml"), QStringLiteral("no MIME headers"), QStringLiteral("A message from before MIME.") },
        { QStringLiteral("text-no-subtype.eml"), QStringLiteral("text without a subtype"),
            QStringLiteral("A text part with no subtype.") },
        { QStringLiteral("capital-multipart.eml"), QStringLiteral("capitals"), QStringLiteral("The text in capitals.") },
        { QStringLiteral("forwarded.eml"), QStringLiteral("Fwd: the report"), QStringLiteral("See the message below.") },
        { QStringLiteral("forwarded-multipart.eml"), QStringLiteral("Fwd: the notes"),
            QStringLiteral("The notes are below.") },
        { QStringLiteral("tab-subject.eml"), QStringLiteral("Re: the tabbed subject"), QStringLiteral("A tab in the subject.") },
        // A first part with no header block at all: plain ASCII text.
        { QStringLiteral("headerless-part.eml"), QStringLiteral("text without part headers"),
            QStringLiteral("Some text with no header line above it.") },
        { QStringLiteral("bounce-headerless.eml"), QStringLiteral("Returned mail: see transcript for details"),
            QStringLiteral("The original message was received at") },
    };
}

inline DovecotUser shapesMailUser()
{
    DovecotUser shapes { QStringLiteral("shapes"), QStringLiteral("secret-shapes"), {}, {} };
    for (const ShapedMailMessage &message : shapedMailMessages())
        shapes.messages.append(testMailFixture(message.fixture));
    return shapes;
}

inline DovecotServer *testMailServer()
{
    QList<DovecotUser> users;
    users.append({ QStringLiteral("kit"), QStringLiteral("secret-kit"),
        { testMailFixture(QStringLiteral("plain.eml")), testMailFixture(QStringLiteral("mixed.eml")),
            testMailFixture(QStringLiteral("related.eml")) },
        {} });
    QList<QByteArray> bulk;
    for (int i = 1; i <= 120; ++i)
        bulk.append(testMailMessage(i));
    users.append({ QStringLiteral("bulk"), QStringLiteral("secret-bulk"), bulk, {} });
    const QList<QByteArray> four { testMailMessage(1), testMailMessage(2), testMailMessage(3), testMailMessage(4) };
    users.append({ QStringLiteral("deleter"), QStringLiteral("secret-deleter"), four, {} });
    users.append({ QStringLiteral("missing"), QStringLiteral("secret-missing"), four, {} });
    users.append({ QStringLiteral("form@example.org"), QStringLiteral("secret-form"), { testMailMessage(1) }, {} });
    users.append({ QStringLiteral("corp/user"), QStringLiteral("secret-corp"), { testMailMessage(1) }, {} });
    DovecotUser imap { QStringLiteral("imap"), QStringLiteral("secret-imap"), {}, {} };
    for (const QString &name : imapFixtureMessages())
        imap.messages.append(testMailFixture(name));
    for (int i = imap.messages.size() + 1; i <= 30; ++i)
        imap.messages.append(testMailMessage(i));
    imap.folders.insert(QStringLiteral(".INBOX.Work"), { testMailMessage(101), testMailMessage(102) });
    imap.folders.insert(QStringLiteral(".INBOX.R&AOk-sum&AOk-"), { testMailMessage(103) });
    imap.folders.insert(QStringLiteral(".INBOX.Archive.2024"), { testMailMessage(104) });
    users.append(imap);
    users.append({ QStringLiteral("imapflags"), QStringLiteral("secret-imapflags"),
        { testMailFixture(imapFixtureMessages().constFirst()), testMailMessage(2) }, {} });
    DovecotUser printed { QStringLiteral("printed"), QStringLiteral("secret-printed"), {}, {} };
    for (const PrintedMailMessage &message : printedMailMessages())
        printed.messages.append(message.message);
    printed.messages.append(headerlessMailMessage());
    users.append(printed);
    users.append(shapesMailUser());
    DovecotServer *server = DovecotServer::shared(users);
    // The test authority joins the application's trust, as SSL_CERT_FILE adds it.
    if (server)
        trustForTheProcess(QSslCertificate(MailCertificateFiles::shared()->authorityCertificate()));
    return server;
}

} // namespace testsupport
