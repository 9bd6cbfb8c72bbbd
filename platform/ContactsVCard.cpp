/*
 * Turns a person into vCard text and reads such text back. Writing escapes a value first and folds
 * the finished line last, so folding counts the octets really written. Reading goes the other way:
 * it evens out line breaks and undoes folds on the whole text, then splits a line at its colon and
 * unescapes a value only after its components are apart. No state is kept between calls.
 */
#include "ContactsVCard.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

namespace platform::ContactsVCard {

namespace {

constexpr int kVCardFoldOctets = 75;

// Splits a line longer than the limit into a first line and continuation lines that start with
// a space, never inside a UTF-8 sequence.
QByteArray foldedVCardLine(const QByteArray &line)
{
    QByteArray out;
    int start = 0;
    int limit = kVCardFoldOctets;
    // A line of 160 ASCII octets becomes pieces of 75, 74 and 11, while one of exactly 75 is left
    // whole.
    while (line.size() - start > limit) {
        int end = start + limit;
        // The byte at end would open the next piece, so the cut moves back while that is a UTF-8
        // continuation byte. Stopping at start + 1 makes every piece at least one octet long, so
        // the loop ends even on malformed bytes.
        while (end > start + 1 && (quint8(line.at(end)) & 0xC0) == 0x80)
            --end;
        out += line.mid(start, end - start);
        out += "\r\n ";
        start = end;
        limit = kVCardFoldOctets - 1; // the leading space counts
    }
    out += line.mid(start);
    out += "\r\n";
    return out;
}

// A label becomes a type parameter only when it is a plain token.
bool isVCardTypeToken(const QString &label)
{
    static const QRegularExpression token(QStringLiteral("^[A-Za-z0-9-]{1,40}$"));
    return token.match(label).hasMatch();
}

// The components of a structured value, split at separators that are not escaped.
QStringList splitVCardComponents(const QString &value)
{
    QStringList parts;
    QString current;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // The backslash stays in the component because unescapeText runs on it later: ";A\;B;;;"
        // gives five parts, the second being "A\;B".
        if (c == QLatin1Char('\\') && i + 1 < value.size()) {
            current += c;
            current += value.at(++i);
        } else if (c == QLatin1Char(';')) {
            parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    parts << current;
    return parts;
}

// The position of the colon that ends a property's name and parameters (quoted values may hold
// colons); -1 when there is none.
qsizetype vCardValueColon(const QString &line)
{
    // Each quote flips the state, so in EMAIL;X="a:b":c the colon inside the quotes is passed over
    // and the one before c is returned.
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line.at(i) == QLatin1Char('"'))
            quoted = !quoted;
        else if (line.at(i) == QLatin1Char(':') && !quoted)
            return i;
    }
    return -1;
}

ErrorPtr vcardError(const QString &why)
{
    return makeError(ContactsStore::ErrorDomain, ContactsStore::OperationFailed, why);
}

} // namespace

QString escapeText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char(';'))
            out += QStringLiteral("\\;");
        else if (c == QLatin1Char(','))
            out += QStringLiteral("\\,");
        else if (c == QLatin1Char('\r')) {
            out += QStringLiteral("\\n");
            // CRLF is one break; without skipping the LF it would be written as two. Unescaping
            // gives back a bare LF whichever break the text had.
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('\n') || c == QChar(0x2028) || c == QChar(0x2029))
            out += QStringLiteral("\\n");
        else if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            continue; // other control characters have no place in a value
        else
            out += c;
    }
    return out;
}

QString unescapeText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A backslash that ends the text is kept. Taking pairs from the left in one pass matters:
        // an escaped backslash followed by n gives a backslash and an n, not a line break.
        if (c != QLatin1Char('\\') || i + 1 == text.size()) {
            out += c;
            continue;
        }
        const QChar next = text.at(++i);
        if (next == QLatin1Char('n') || next == QLatin1Char('N'))
            out += QLatin1Char('\n');
        else
            out += next;
    }
    return out;
}

QByteArray encode(const ContactPerson &person)
{
    const QString name = escapeText(person.firstName());
    QByteArray out;
    out += "BEGIN:VCARD\r\n";
    out += "VERSION:3.0\r\n";
    // The name is the second component, which is where decode looks for it. It is already escaped,
    // so a semicolon in it does not shift the components.
    out += foldedVCardLine("N:;" + name.toUtf8() + ";;;");
    out += foldedVCardLine("FN:" + name.toUtf8());
    for (const ContactEmail &email : person.emails()) {
        QByteArray line = "EMAIL;TYPE=INTERNET";
        if (isVCardTypeToken(email.label))
            line += ',' + email.label.toUpper().toLatin1();
        line += ':' + escapeText(email.value).toUtf8();
        out += foldedVCardLine(line);
    }
    out += "END:VCARD\r\n";
    return out;
}

ContactPersonPtr decode(const QByteArray &bytes, ErrorPtr *error)
{
    QString text = QString::fromUtf8(bytes);
    // CRLF has to go first: replacing lone CRs before it would make two breaks of each pair, and
    // unfolding would then leave one behind.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Unfold: a line break followed by a space or tab continues the line.
    text.replace(QStringLiteral("\n "), QString());
    text.replace(QStringLiteral("\n\t"), QString());

    QStringList lines = text.split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    while (!lines.isEmpty() && lines.first().trimmed().isEmpty())
        lines.removeFirst();
    if (lines.size() < 2 || lines.first().trimmed().compare(QStringLiteral("BEGIN:VCARD"), Qt::CaseInsensitive) != 0
        || lines.last().trimmed().compare(QStringLiteral("END:VCARD"), Qt::CaseInsensitive) != 0) {
        setError(error, vcardError(QStringLiteral("Not a vCard")));
        return nullptr;
    }

    auto person = std::make_shared<ContactPerson>();
    QList<ContactEmail> emails;
    bool haveGivenName = false;
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
        const QString &line = lines.at(i);
        const qsizetype colon = vCardValueColon(line);
        if (colon < 0)
            continue;
        QStringList head = line.left(colon).split(QLatin1Char(';'));
        QString property = head.takeFirst().toUpper();
        if (const qsizetype dot = property.lastIndexOf(QLatin1Char('.')); dot >= 0)
            property = property.mid(dot + 1); // a grouped property ("item1.EMAIL")
        const QString value = line.mid(colon + 1);
        // The loop leaves out the outer BEGIN line, so any other one is refused, be it a card
        // inside this one or a second card after it.
        if (property == QLatin1String("BEGIN")) {
            setError(error, vcardError(QStringLiteral("Nested vCards are not read")));
            return nullptr;
        }
        if (property == QLatin1String("N")) {
            const QStringList parts = splitVCardComponents(value);
            // N wins over FN in either order: an earlier FN is overwritten, a later one skipped.
            // An empty second component counts too, so a person without a name is read back
            // without one.
            if (parts.size() > 1) {
                person->setFirstName(unescapeText(parts.at(1)));
                haveGivenName = true;
            }
        } else if (property == QLatin1String("FN") && !haveGivenName) {
            person->setFirstName(unescapeText(value));
        } else if (property == QLatin1String("EMAIL")) {
            ContactEmail email { QString(), unescapeText(value) };
            for (const QString &parameter : head) {
                const qsizetype equals = parameter.indexOf(QLatin1Char('='));
                // A parameter without an equals sign is taken as a type, so EMAIL;HOME:a gets the
                // same label as EMAIL;TYPE=HOME:a.
                const QString key = equals < 0 ? QStringLiteral("TYPE") : parameter.left(equals).toUpper();
                if (key != QLatin1String("TYPE"))
                    continue;
                const QString types = equals < 0 ? parameter : parameter.mid(equals + 1);
                for (QString type : types.split(QLatin1Char(','))) {
                    type = type.remove(QLatin1Char('"')).toLower();
                    // The first type not listed here becomes the label, so INTERNET,WORK,HOME
                    // gives "work". The case is not kept: encode writes "Work" as WORK, and it
                    // comes back as "work".
                    if (email.label.isEmpty() && type != QLatin1String("internet") && type != QLatin1String("pref")
                        && type != QLatin1String("x400"))
                        email.label = type;
                }
            }
            emails << email;
        }
    }
    person->setEmails(emails);
    return person;
}

} // namespace platform::ContactsVCard
