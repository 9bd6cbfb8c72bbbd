/*
 * Turns raw header text into header objects in a fixed order: unfold, split into lines, separate
 * name from value, decode encoded words, then split off parameters where the header type has them.
 * The string and dictionary entry points meet in headerWithKey, which relies on setupHeader to
 * fill the new header. The parser keeps only its separator and fold settings, so one instance can
 * read many blocks.
 */
#include "KRMIMEHeadersParser.h"

#include "EmailAdditions.h"

namespace {

// A quoted value keeps its blanks ("long " of a continued name); others are trimmed of blanks and quotes.
QString parameterValue(const QString &text)
{
    const QString trimmed = EmailAdditions::stringByTrimmingSpaces(text);
    // The length check keeps out a lone quote, which both starts and ends with the same character.
    if (trimmed.size() >= 2 && trimmed.startsWith(QLatin1Char('"')) && trimmed.endsWith(QLatin1Char('"')))
        return trimmed.mid(1, trimmed.size() - 2);
    return EmailAdditions::stringByTrimmingSpacesAndQuotes(trimmed);
}

bool endsWithEncodedWord(const QString &text)
{
    // Blanks at the end are skipped, so "?= " still counts as the end of an encoded word.
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return end >= 2 && text.at(end - 1) == QLatin1Char('=') && text.at(end - 2) == QLatin1Char('?');
}

} // namespace

// A fold is only the line break (RFC 5322): "a\r\n b" reads "a b". The blank of a fold between two
// encoded words goes too, so that a word split over lines joins up again (RFC 2047).
QString KRMIMEHeadersParser::unfolded(const QString &text) const
{
    QString result = text;
    // A fold with a tab becomes a single blank at once, which leaves only folds beginning with a
    // blank to the loop below.
    result.replace(parameterHyphenWithSeparator(), QStringLiteral(" "));
    const QString fold = valueHyphenWithSeparator();
    // Without a separator the fold pattern would be the bare blank, and ordinary spaces would be
    // taken for folds.
    if (m_separator.isEmpty() || fold.isEmpty())
        return result;
    QString out;
    out.reserve(result.size());
    qsizetype from = 0;
    for (qsizetype at = result.indexOf(fold); at >= 0; at = result.indexOf(fold, from)) {
        out += QStringView(result).mid(from, at - from);
        // Only the separator is skipped, so the blank after it stays: in "a\r\n b" the fold is at
        // 1, copying resumes at 3, and the result is "a b".
        qsizetype next = at + m_separator.size();
        qsizetype afterBlanks = next;
        while (afterBlanks < result.size()
            && (result.at(afterBlanks) == QLatin1Char(' ') || result.at(afterBlanks) == QLatin1Char('\t')))
            ++afterBlanks;
        // For "=?utf-8?Q?a?=\r\n =?utf-8?Q?b?=" both tests hold, so blanks on either side of the
        // break are dropped and the two words end up adjacent.
        if (endsWithEncodedWord(out) && QStringView(result).mid(afterBlanks).startsWith(QLatin1String("=?"))) {
            while (!out.isEmpty() && out.back().isSpace())
                out.chop(1);
            next = afterBlanks;
        }
        from = next;
    }
    out += QStringView(result).mid(from);
    return out;
}

KRMIMEHeadersPtr KRMIMEHeadersParser::parseMIMEHeadersString(const QString &block) const
{
    auto headers = std::make_shared<KRMIMEHeaders>();
    if (block.isNull())
        return headers;
    // Unfolding has to come before the split; otherwise a continuation line would be taken for a
    // header of its own.
    const QStringList lines
        = m_separator.isEmpty() ? QStringList { unfolded(block) } : unfolded(block).split(m_separator);
    // A line without a name yields a null header, which addHeader ignores. Lines are added in
    // order, so the last of several equal names remains.
    for (const QString &line : lines)
        headers->addHeader(headerFromHeaderString(line));
    return headers;
}

KRMIMEHeadersPtr KRMIMEHeadersParser::parseMIMEHeadersDictionary(const QMap<QString, QString> &dictionary) const
{
    auto headers = std::make_shared<KRMIMEHeaders>();
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it)
        headers->addHeader(headerWithKey(it.key(), unfolded(it.value())));
    return headers;
}

KRMIMEHeaderPtr KRMIMEHeadersParser::headerFromHeaderString(const QString &line) const
{
    const QString key = EmailAdditions::MIMEHeaderKey(line);
    if (key.isNull())
        return nullptr;
    return headerWithKey(key, EmailAdditions::MIMEHeaderValue(line));
}

KRMIMEHeaderPtr KRMIMEHeadersParser::headerWithKey(const QString &key, const QString &valueString) const
{
    auto header = KRMIMEHeader::headerWithKey(key);
    setupHeader(*header, valueString);
    return header;
}

bool KRMIMEHeadersParser::isParameterizedHeaderKey(const QString &key)
{
    const QString name = key.trimmed();
    return name.compare(QLatin1String("Content-Type"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("Content-Disposition"), Qt::CaseInsensitive) == 0;
}

void KRMIMEHeadersParser::setupHeader(KRMIMEHeader &header, const QString &valueString) const
{
    const QString decoded = EmailAdditions::stringByEncodedWordDecoding(valueString);
    if (decoded.isNull()) {
        // Value and parameters are both cleared, so a header that is set up again keeps nothing
        // from its former contents.
        header.setValue(QString());
        header.setParameters({});
        return;
    }
    // Only these two carry parameters; a ";" in a Subject or an address list is text.
    if (!isParameterizedHeaderKey(header.key())) {
        header.setValue(EmailAdditions::stringByTrimmingSpaces(decoded));
        header.setParameters({});
        return;
    }
    // For 'text/plain; charset="utf-8"' the first piece is the main value and the second gives the
    // parameter charset with the value utf-8, its quotes removed.
    const QStringList pieces = EmailAdditions::MIMEHeaderComponentsSeparatedByCharacter(decoded, QLatin1Char(';'));
    QMap<QString, QString> parameters;
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const QStringList parts
            = EmailAdditions::MIMEHeaderComponentsSeparatedByCharacter(pieces.at(i), QLatin1Char('='));
        // Skips pieces that are not one name and one value, such as the empty text after a closing
        // semicolon.
        if (parts.size() != 2)
            continue;
        // Names keep their case here; setParameters lower-cases them afterwards.
        parameters.insert(EmailAdditions::stringByTrimmingSpaces(parts.at(0)), parameterValue(parts.at(1)));
    }
    header.setValue(pieces.isEmpty() ? decoded : EmailAdditions::stringByTrimmingSpacesAndQuotes(pieces.first()));
    header.setParameters(parameters);
}
