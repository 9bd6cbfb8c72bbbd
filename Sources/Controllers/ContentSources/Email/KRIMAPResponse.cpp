/*
 * Cuts the raw text of an IMAP reply into whole responses and picks out the FETCH data. The base
 * class first folds literals into their lines; the fetch class then walks those lines, keeps the
 * numbered FETCH ones, and builds a body structure and an envelope from each. Lookups by sequence
 * number or UID run over the finished list and return null when nothing matches.
 */
#include "KRIMAPResponse.h"

#include "IMAPAdditions.h"

#include <QtCore/QRegularExpression>

#include <functional>

using namespace IMAPAdditions;

namespace {

// Splits at CR LF; a line ending in "{n}" takes the next n octets as a quoted string in its place.
QStringList imapLogicalLines(const QString &text)
{
    static const QRegularExpression literal(QStringLiteral("\\{(\\d{1,10})\\+?\\}$"));
    // Literal lengths count octets, not characters, so the cutting is done on UTF-8 bytes and not
    // on the QString.
    const QByteArray bytes = text.toUtf8();
    QStringList lines;
    QString line;
    qsizetype at = 0;
    while (at < bytes.size()) {
        qsizetype end = bytes.indexOf("\r\n", at);
        if (end < 0)
            end = bytes.size();
        line += QString::fromUtf8(bytes.constData() + at, end - at);
        at = qMin<qsizetype>(end + 2, bytes.size());
        const QRegularExpressionMatch m = literal.match(line);
        // Without a CR LF after it, "{n}" at the end of the text announces nothing and stays as it
        // is.
        if (m.hasMatch() && end < bytes.size()) {
            const qint64 length = m.captured(1).toLongLong();
            // A reply cut short inside a literal yields the octets that are there.
            const qsizetype take = qsizetype(qMin<qint64>(length, bytes.size() - at));
            // For "{5}" CR LF "Hello)" this removes the three characters of the marker, adds the
            // five octets as a quoted string and leaves "at" on the ")".
            line.chop(m.capturedLength(0));
            line += quotedString(QString::fromUtf8(bytes.constData() + at, take));
            at += take;
            continue; // the rest of the response follows the literal on the same line
        }
        lines.append(line);
        line.clear();
    }
    // Text left in the line means that the reply ended with a literal. A closing CR LF adds an
    // empty last entry, as a plain split would: "A" CR LF gives "A" and "".
    if (!line.isEmpty() || text.endsWith(QLatin1String("\r\n")))
        lines.append(line);
    return lines;
}

} // namespace

KRIMAPResponse::KRIMAPResponse(const QString &responseString)
    : m_responseString(responseString)
    , m_responseComponents(imapLogicalLines(responseString))
{ }

KRIMAPFetchResponse::KRIMAPFetchResponse(const QString &responseString)
    : KRIMAPResponse(responseString)
{
    for (const QString &line : responseComponents()) {
        qsizetype position = 0;
        if (nextWord(line, &position, line.size()) != QLatin1String("*"))
            continue;
        auto component = std::make_shared<KRIMAPFetchResponseComponent>();
        component->ID = nextWord(line, &position, line.size());
        // The number is also accepted after a leading UID word.
        if (component->ID == QLatin1String("UID"))
            component->ID = nextWord(line, &position, line.size());
        const QString name = nextWord(line, &position, line.size());
        bool numeric = false;
        component->ID.toULongLong(&numeric);
        // Drops lines such as "* OK ...", which have no number, and "* 12 EXISTS", which has one
        // but is not a FETCH.
        if (!numeric || name.compare(QLatin1String("FETCH"), Qt::CaseInsensitive) != 0)
            continue;
        QMap<QString, QString> items;
        const QMap<QString, QString> sent = responsePairedComponents(line.mid(position).trimmed());
        // Item names are put in upper case so that the lookups below do not depend on the server's
        // spelling.
        for (auto it = sent.cbegin(); it != sent.cend(); ++it)
            items.insert(it.key().toUpper(), it.value());
        const QString structure = items.contains(QStringLiteral("BODYSTRUCTURE"))
            ? items.value(QStringLiteral("BODYSTRUCTURE"))
            : items.value(QStringLiteral("BODY"));
        // With neither item sent, the text is null and this is still an object, only without a
        // MIME type; that is why bestFetchComponent() tests the type and not just the pointer.
        component->bodyStructure = KRIMAPBodyStructure::create(structure);
        component->envelope = KRIMAPEnvelope::create(items.value(QStringLiteral("ENVELOPE")));
        component->UID = items.value(QStringLiteral("UID"));
        m_components.append(component);
    }
}

namespace {

// An unsolicited update (FLAGS only) may share a message's number; the line with the data wins.
KRIMAPFetchResponseComponentPtr bestFetchComponent(const QList<KRIMAPFetchResponseComponentPtr> &components,
    const std::function<bool(const KRIMAPFetchResponseComponent &)> &matches)
{
    KRIMAPFetchResponseComponentPtr first;
    for (const auto &component : components) {
        if (!matches(*component))
            continue;
        if (component->envelope || (component->bodyStructure && !component->bodyStructure->MIMEType().isNull()))
            return component;
        if (!first)
            first = component;
    }
    return first;
}

} // namespace

KRIMAPFetchResponseComponentPtr KRIMAPFetchResponse::componentWithID(const QString &sequenceNumber) const
{
    return bestFetchComponent(
        m_components, [&](const KRIMAPFetchResponseComponent &c) { return c.ID == sequenceNumber; });
}

KRIMAPFetchResponseComponentPtr KRIMAPFetchResponse::componentWithUID(const QString &UID) const
{
    // Components without a UID item hold a null string, which Qt treats as equal to an empty one;
    // the check keeps an empty UID from matching them.
    return bestFetchComponent(
        m_components, [&](const KRIMAPFetchResponseComponent &c) { return !UID.isEmpty() && c.UID == UID; });
}
