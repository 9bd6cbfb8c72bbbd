/*
 * Turns the client's settings (mailbox, message set, UID mode, local file) into IMAP command text,
 * and the server's answers into the lists, headers and files that callers read afterwards. Input
 * is checked first, then the command goes to run() with a handler that picks values out of the
 * parsed untagged items by position or name. Listed and fetched results gather in locals and reach
 * the members only when run() succeeds, so a failed command leaves them empty. Message info and
 * search matches share m_infos, so each replaces the other. Fetching, searching and storing need a
 * selected mailbox.
 */
#include "IMAPClient.h"

#include "IMAPClientPrivate.h"
#include "MailTransferDecoder.h"

#include <QtCore/QFile>
#include <QtCore/QStringList>

namespace platform {

namespace {

// Checks characters only, not the order of numbers and separators: "1:5,9" and "*" pass, while a
// blank, a parenthesis or a line end fails. The set goes into the command text unquoted, so such a
// character would change the command itself.
bool isIMAPMessageSet(const QString &set)
{
    if (set.isEmpty())
        return false;
    for (const QChar c : set) {
        // QChar::isDigit() also accepts the digits of other scripts, which would not survive the
        // later toLatin1(); the bound keeps to 0-9.
        if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char(':') && c != QLatin1Char(',')
            && c != QLatin1Char('*'))
            return false;
    }
    return true;
}

// Accepts digits in groups parted by single dots: "2" and "1.2" pass, "1..2", ".1" and "1." do
// not. The text is placed between the brackets of BODY.PEEK[...] as it stands.
bool isIMAPPartID(const QString &partID)
{
    if (partID.isEmpty() || partID.startsWith(QLatin1Char('.')) || partID.endsWith(QLatin1Char('.'))
        || partID.contains(QLatin1String("..")))
        return false;
    for (const QChar c : partID) {
        if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('.'))
            return false;
    }
    return true;
}

// Mailbox names and patterns never hold line ends: they would end the command.
bool isIMAPMailboxText(const QString &text)
{
    return !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')) && !text.contains(QChar(0));
}

// The value of a header of a header block (unfolded), empty when absent.
QString imapHeaderValue(const QByteArray &block, const QByteArray &name)
{
    QByteArray unfolded = block;
    // The CR LF forms are replaced before the bare LF ones; the other way round, each fold would
    // leave its CR inside the value. "Content-Transfer-Encoding:", CR LF and " base64" become one
    // line and yield "base64".
    unfolded.replace("\r\n ", " ").replace("\r\n\t", " ").replace("\n ", " ").replace("\n\t", " ");
    for (const QByteArray &line : unfolded.split('\n')) {
        // The first matching line wins. Lines are split at LF, and trimmed() drops the CR left at
        // the end of the value.
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(line.mid(colon + 1).trimmed());
    }
    return {};
}

} // namespace

bool IMAPClient::checkMessageSet()
{
    // The set is shortened to 80 characters for the message only.
    if (!isIMAPMessageSet(m_messageSet))
        return fail(InvalidArgument, QStringLiteral("Invalid message set: %1").arg(m_messageSet.left(80)));
    return true;
}

// Puts "UID " in front of commands that take a message set or answer with one: "FETCH 5" becomes
// "UID FETCH 5" in UID mode. LIST, SELECT and NOOP have no such form and are sent without it.
QByteArray IMAPClient::command(const QByteArray &verb) const
{
    return (m_uidMode ? QByteArray("UID ") : QByteArray()) + verb;
}

// An index out of range, negative ones included, gives a null string, as in the other indexed
// getters below.
QString IMAPClient::mailboxListFlags(int index) const
{
    return index >= 0 && index < m_mailboxes.size() ? m_mailboxes.at(index).flags : QString();
}

QString IMAPClient::mailboxListName(int index) const
{
    return index >= 0 && index < m_mailboxes.size() ? m_mailboxes.at(index).name : QString();
}

QString IMAPClient::mailboxListSeparator(int index) const
{
    return index >= 0 && index < m_mailboxes.size() ? m_mailboxes.at(index).separator : QString();
}

bool IMAPClient::listMailboxes()
{
    // Cleared before the checks, so that a refused pattern does not leave the previous listing in
    // place.
    m_mailboxes.clear();
    const QByteArray pattern = astring(m_mailbox, true);
    if (!isIMAPMailboxText(m_mailbox))
        return fail(InvalidArgument, QStringLiteral("Invalid mailbox pattern"));
    QList<MailboxEntry> found;
    const bool ok = run("LIST \"\" " + pattern, [&](const Value &r) {
        // A LIST response holds the word, the flag list, the separator and the name. (\Noselect)
        // "/" "Archive" gives the flags "\Noselect", the separator "/" and the name "Archive".
        // Responses of another shape may arrive during the command and are passed over.
        if (r.items.size() < 4 || !r.items.at(0).isAtom("LIST") || r.items.at(1).kind != Value::List)
            return;
        MailboxEntry entry;
        QStringList flags;
        for (const Value &flag : r.items.at(1).items)
            flags << flag.string();
        entry.flags = flags.join(QLatin1Char(' '));
        // A server without a hierarchy sends NIL here, which string() turns into a null string.
        entry.separator = r.items.at(2).string();
        entry.name = r.items.at(3).string();
        found.append(entry);
    });
    if (ok)
        m_mailboxes = found;
    return ok;
}

bool IMAPClient::selectMailbox()
{
    if (m_mailbox.isEmpty() || !isIMAPMailboxText(m_mailbox))
        return fail(InvalidArgument, QStringLiteral("Invalid mailbox name"));
    const QByteArray name = astring(m_mailbox, true);
    // Both are reset before the command is sent: the EXISTS count arrives while SELECT runs, so a
    // later reset would wipe it. A failed SELECT also leaves no mailbox selected on the server,
    // which the empty name reflects.
    m_messageCount = 0;
    m_selectedMailbox.clear();
    if (!run("SELECT " + name, nullptr))
        return false;
    m_selectedMailbox = m_mailbox;
    return true;
}

bool IMAPClient::noop()
{
    // No handler is needed, since the EXISTS and EXPUNGE reports update the message count
    // whichever command is running.
    return run("NOOP", nullptr);
}

// After a search, entry 0 holds the whole list of matches instead of one ID. The IDs follow the
// UID mode in force when the command ran, so changing the mode before reusing them as a message
// set would address other messages.
QString IMAPClient::messageInfoMessageId(int index) const
{
    return index >= 0 && index < m_infos.size() ? m_infos.at(index).id : QString();
}

QString IMAPClient::messageInfoFlags(int index) const
{
    return index >= 0 && index < m_infos.size() ? m_infos.at(index).flags : QString();
}

QString IMAPClient::messageInfoDate(int index) const
{
    return index >= 0 && index < m_infos.size() ? m_infos.at(index).date : QString();
}

QString IMAPClient::messageInfoFrom(int index) const
{
    return index >= 0 && index < m_infos.size() ? m_infos.at(index).from : QString();
}

QString IMAPClient::messageInfoSubject(int index) const
{
    return index >= 0 && index < m_infos.size() ? m_infos.at(index).subject : QString();
}

bool IMAPClient::fetchMessageInfo()
{
    m_infos.clear();
    if (!checkMessageSet())
        return false;
    QList<InfoEntry> infos;
    const bool ok
        = run(command("FETCH " + m_messageSet.toLatin1() + " (UID FLAGS INTERNALDATE ENVELOPE BODYSTRUCTURE)"),
            [&](const Value &r) {
                // A FETCH response reads as the sequence number, the word FETCH and a list of
                // name-value pairs, which field() searches by name.
                if (r.items.size() < 3 || !r.items.at(1).isAtom("FETCH") || r.items.at(2).kind != Value::List)
                    return;
                const Value &data = r.items.at(2);
                InfoEntry entry;
                const Value *uid = data.field("UID");
                entry.id = m_uidMode ? (uid ? uid->string() : QString()) : r.items.at(0).string();
                // In UID mode a report without a UID, such as a bare flag change the server sends
                // by itself, cannot be tied to an entry and is dropped.
                if (entry.id.isEmpty())
                    return;
                if (const Value *flags = data.field("FLAGS")) {
                    QStringList list;
                    for (const Value &flag : flags->items)
                        list << flag.string();
                    entry.flags = list.join(QLatin1Char(' '));
                }
                // The envelope has no names, only fixed positions: 0 is the date, 1 the subject, 2
                // the list of From addresses.
                if (const Value *envelope = data.field("ENVELOPE"); envelope && envelope->kind == Value::List) {
                    if (const Value *date = envelope->at(0))
                        entry.date = date->string();
                    if (const Value *subject = envelope->at(1))
                        entry.subject = subject->string();
                    const Value *from = envelope->at(2);
                    if (from && from->kind == Value::List && !from->items.isEmpty()) {
                        // Only the first sender is shown. An address is itself a list, with the
                        // display name at 0, the mailbox at 2 and the host at 3; at() answers null
                        // when the list is shorter.
                        const Value &address = from->items.first();
                        const QString name = address.at(0) ? address.at(0)->string() : QString();
                        const QString mailbox = address.at(2) ? address.at(2)->string() : QString();
                        const QString host = address.at(3) ? address.at(3)->string() : QString();
                        // Without a host the mailbox stands alone, with no trailing "@".
                        const QString email = host.isEmpty() ? mailbox : mailbox + QLatin1Char('@') + host;
                        entry.from = name.isEmpty() ? email : QStringLiteral("%1 <%2>").arg(name, email);
                    }
                }
                if (entry.date.isEmpty()) {
                    if (const Value *internal = data.field("INTERNALDATE")) {
                        // "07-Dec-2026 10:01:00 +0000" in the Date header's form.
                        QString date = internal->string().trimmed();
                        // Dashes are replaced only before the first blank, so that a zone such as
                        // "-0500" keeps its sign. The trim above matters here: a one-digit day may
                        // be padded with a leading blank, which would otherwise be taken for the
                        // one after the date.
                        const qsizetype blank = date.indexOf(QLatin1Char(' '));
                        date = date.left(blank).replace(QLatin1Char('-'), QLatin1Char(' ')) + date.mid(blank);
                        entry.date = date;
                    }
                }
                infos.append(entry);
            });
    if (ok)
        m_infos = infos;
    return ok;
}

bool IMAPClient::fetchMessageHeaders()
{
    m_headers.clear();
    if (!checkMessageSet())
        return false;
    QByteArray headers;
    const bool ok = run(command("FETCH " + m_messageSet.toLatin1() + " (BODY.PEEK[HEADER])"), [&](const Value &r) {
        if (r.items.size() < 3 || !r.items.at(1).isAtom("FETCH") || r.items.at(2).kind != Value::List)
            return;
        // The server answers BODY.PEEK[HEADER] under the name BODY[HEADER]. When the set covers
        // several messages, the first block that is not empty is kept.
        if (const Value *block = r.items.at(2).field("BODY[HEADER]"); block && headers.isEmpty())
            headers = block->text;
    });
    if (ok)
        m_headers = headers;
    return ok;
}

// Fetches twice: first the header that names the transfer encoding, then the content, decoded into
// the local file. The file is opened, and so truncated, only after the header was read, so a
// failure up to then leaves an existing file as it was; a later one can leave it empty or partly
// written.
bool IMAPClient::fetchBodySection(const QString &section, const QString &headerSection)
{
    if (!checkMessageSet())
        return false;
    if (m_localFile.isEmpty())
        return fail(InvalidArgument, QStringLiteral("No local file"));
    // The section's own header tells how its content is encoded.
    QByteArray headerBlock;
    const QByteArray headerName = "BODY[" + headerSection.toLatin1() + ']';
    m_quietTransfers = true;
    const bool headerRead
        = run(command("FETCH " + m_messageSet.toLatin1() + " (BODY.PEEK[" + headerSection.toLatin1() + "])"),
            [&](const Value &r) {
                if (r.items.size() < 3 || !r.items.at(1).isAtom("FETCH") || r.items.at(2).kind != Value::List)
                    return;
                if (const Value *block = r.items.at(2).field(headerName.constData()))
                    headerBlock = block->text;
            });
    // Reset before the result is looked at, so that a failed header fetch does not silence the
    // transfer events of later calls.
    m_quietTransfers = false;
    if (!headerRead)
        return false;

    QFile file(m_localFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(WriteFailed, QStringLiteral("Cannot write %1").arg(m_localFile));
    // The sink members describe this one fetch to the code that reads the response. They must be
    // set before run(), and m_sinkSeen must start false, or a value left from an earlier fetch
    // would keep a quoted content from being written.
    m_sinkFile = &file;
    m_sinkSection = section.toLatin1().toUpper();
    m_sinkEncoding = imapHeaderValue(headerBlock, "Content-Transfer-Encoding");
    m_sinkSeen = false;
    const QByteArray itemName = "BODY[" + section.toLatin1() + ']';
    bool answered = false;
    const bool ok = run(
        command("FETCH " + m_messageSet.toLatin1() + " (BODY.PEEK[" + section.toLatin1() + "])"), [&](const Value &r) {
            if (r.items.size() < 3 || !r.items.at(1).isAtom("FETCH") || r.items.at(2).kind != Value::List)
                return;
            const Value *content = r.items.at(2).field(itemName.constData());
            if (!content)
                return;
            // Set as soon as the section is named in the answer, whatever its value, so an empty
            // content counts as success; only an answer without the section fails below.
            answered = true;
            // A short content may come as a quoted string instead of a literal.
            if (!m_sinkSeen && content->kind == Value::String) {
                MailTransferDecoder decoder(m_sinkEncoding);
                file.write(decoder.step(content->text) + decoder.finish());
                m_sinkSeen = true;
            }
        });
    // The pointer refers to a local object, so it is cleared on success and failure alike before
    // this method returns.
    m_sinkFile = nullptr;
    m_sinkSection.clear();
    file.close();
    if (!ok)
        return false;
    if (!answered)
        return fail(ServerRefused, QStringLiteral("The server sent no content for %1").arg(section));
    return true;
}

bool IMAPClient::fetchMessageText()
{
    return fetchBodySection(QStringLiteral("TEXT"), QStringLiteral("HEADER"));
}

// The part's encoding stands in its MIME header: for "2.1" the section "2.1.MIME" is read first,
// then "2.1".
bool IMAPClient::fetchMessagePart(const QString &partID)
{
    if (!isIMAPPartID(partID))
        return fail(InvalidArgument, QStringLiteral("Invalid part: %1").arg(partID.left(40)));
    return fetchBodySection(partID, partID + QStringLiteral(".MIME"));
}

bool IMAPClient::fetchWholeMessage()
{
    if (!checkMessageSet())
        return false;
    if (m_localFile.isEmpty())
        return fail(InvalidArgument, QStringLiteral("No local file"));
    // Kept in memory within the literal limit: a fallback for messages the server describes
    // wrongly, read once.
    QByteArray whole;
    // Tells an empty message from none at all, and keeps the first message when the set covers
    // several.
    bool answered = false;
    const bool ok = run(command("FETCH " + m_messageSet.toLatin1() + " (BODY.PEEK[])"), [&](const Value &r) {
        if (r.items.size() < 3 || !r.items.at(1).isAtom("FETCH") || r.items.at(2).kind != Value::List)
            return;
        if (const Value *content = r.items.at(2).field("BODY[]"); content && !answered) {
            whole = content->text;
            answered = true;
        }
    });
    if (!ok)
        return false;
    if (!answered)
        return fail(ServerRefused, QStringLiteral("The server sent no content for the message"));
    // Opened only once the content is here, so a failed fetch leaves an existing file untouched. A
    // short write counts as a failure too.
    QFile file(m_localFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(whole) != whole.size())
        return fail(WriteFailed, QStringLiteral("Cannot write %1").arg(m_localFile));
    return true;
}

bool IMAPClient::searchMessages(const QByteArray &criteria)
{
    m_infos.clear();
    // A single byte of 0x80 or more makes the whole search go out with CHARSET UTF-8, so the
    // criteria must then be UTF-8 throughout.
    bool ascii = true;
    for (const char c : criteria) {
        if (static_cast<unsigned char>(c) >= 0x80)
            ascii = false;
    }
    QStringList matches;
    const bool ok
        = run(command(ascii ? "SEARCH " + criteria : "SEARCH CHARSET UTF-8 " + criteria), [&](const Value &r) {
              if (r.items.isEmpty() || !r.items.at(0).isAtom("SEARCH"))
                  return;
              // Matches are gathered over all SEARCH responses of the command: "SEARCH 4 9" gives
              // "4,9", which can serve as a message set.
              for (qsizetype i = 1; i < r.items.size(); ++i)
                  matches << r.items.at(i).string();
          });
    // A search without matches still answers true; callers tell it by a messageInfoCount() of 0.
    if (ok && !matches.isEmpty())
        m_infos.append(InfoEntry { matches.join(QLatin1Char(',')), {}, {}, {}, {} });
    return ok;
}

bool IMAPClient::addMessageFlags(const QString &flags)
{
    if (!checkMessageSet())
        return false;
    // The flags stand inside the parentheses of the command, so a parenthesis, quote or control
    // character would break out of that list. Blanks and backslashes pass, as "\Seen \Flagged"
    // needs them.
    for (const QChar c : flags) {
        if (c.unicode() < 0x20 || c.unicode() >= 0x7f || c == QLatin1Char('(') || c == QLatin1Char(')')
            || c == QLatin1Char('"'))
            return fail(InvalidArgument, QStringLiteral("Invalid flags"));
    }
    return run(command("STORE " + m_messageSet.toLatin1() + " +FLAGS (" + flags.toLatin1() + ")"), nullptr);
}

// The text is sent without the UID prefix whatever the mode, and with no handler its untagged data
// is not collected here.
bool IMAPClient::sendCommand(const QByteArray &commandText)
{
    return run(commandText, nullptr);
}

} // namespace platform
