/*
 * Classifies response text, splits it into top-level items and turns those into plain values or
 * name-value pairs. responseComponents chains the first two steps: the class found by
 * responseStringContentType decides how the splitting loop cuts the text. Both scans apply the
 * same quote, escape and depth rules, so a change to one belongs in the other. Nested lists come
 * back whole and can be passed in again to go a level deeper.
 */
#include "IMAPAdditions.h"

namespace IMAPAdditions {

// "(a b)" is one list; "(a)(b)" is a run, because a second parenthesis opens at depth 0; "(a) (b)"
// is neither, because of the blank between the lists. "()" is below the minimum length and is not
// a list either.
int responseStringContentType(const QString &text)
{
    if (text.size() < 3 || !text.startsWith(QLatin1Char('(')) || !text.endsWith(QLatin1Char(')')))
        return IMAPResponseStringNotList;
    bool quoted = false;
    bool escaped = false;
    int depth = 0;
    int opened = 0;
    bool single = true;
    bool run = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (escaped)
                escaped = false;
            else if (c == QLatin1Char('\\'))
                escaped = true;
            else if (c == QLatin1Char('"'))
                quoted = false;
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char('(')) {
            if (depth == 0 && opened > 0)
                single = false;
            ++depth;
            ++opened;
        } else if (c == QLatin1Char(')')) {
            --depth;
            // Comparing totals at the end would accept "(a))((b)", which balances although one
            // parenthesis closes before it opens.
            if (depth < 0)
                return IMAPResponseStringNotList;
        } else if (c == QLatin1Char(' ') && depth == 0) {
            single = false;
            run = false;
        }
        if (!single && !run && i + 1 < text.size())
            return IMAPResponseStringNotList;
    }
    if (depth != 0 || quoted)
        return IMAPResponseStringNotList;
    if (single)
        return IMAPResponseStringList;
    return run ? IMAPResponseStringListRun : IMAPResponseStringNotList;
}

std::optional<QStringList> responseComponentsWithStringContentType(const QString &text, int type)
{
    if (type != IMAPResponseStringList && type != IMAPResponseStringListRun)
        return std::nullopt;
    const QString body = type == IMAPResponseStringList ? stringByTrimmingParenthesis(text) : text;
    QStringList items;
    QString current;
    bool quoted = false;
    bool escaped = false;
    int depth = 0;
    for (QChar c : body) {
        if (quoted) {
            current += c;
            if (escaped)
                escaped = false;
            else if (c == QLatin1Char('\\'))
                escaped = true;
            else if (c == QLatin1Char('"'))
                quoted = false;
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted = true;
            current += c;
        } else if (c == QLatin1Char('(')) {
            // Lists in a run have no blank between them, so the opening parenthesis ends the
            // previous item: "(a b)(c)" gives "(a b)" and "(c)".
            if (type == IMAPResponseStringListRun && depth == 0 && !current.isEmpty()) {
                items.append(current);
                current.clear();
            }
            ++depth;
            current += c;
        } else if (c == QLatin1Char(')')) {
            --depth;
            current += c;
        } else if (c == QLatin1Char(' ') && depth == 0) {
            items.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // A trailing blank adds no empty item: "(a )" gives just "a".
    if (!current.isEmpty())
        items.append(current);
    return items;
}

std::optional<QStringList> responseComponents(const QString &text)
{
    return responseComponentsWithStringContentType(text, responseStringContentType(text));
}

QString responseComponentValue(const QString &item)
{
    if (item.compare(QLatin1String("NIL"), Qt::CaseInsensitive) == 0)
        return {};
    if (item.size() >= 2 && item.startsWith(QLatin1Char('"')) && item.endsWith(QLatin1Char('"'))) {
        // Built from a literal so that it is not null; null is kept for NIL, and
        // responsePairedComponents drops pairs on that test.
        QString value(QLatin1String(""));
        const qsizetype end = item.size() - 1;
        for (qsizetype i = 1; i < end; ++i) {
            // The character after a backslash is taken as it is. A backslash directly before the
            // closing quote has nothing to escape and stays.
            if (item.at(i) == QLatin1Char('\\') && i + 1 < end)
                ++i;
            value += item.at(i);
        }
        return value;
    }
    return item;
}

QMap<QString, QString> responsePairedComponents(const QString &text)
{
    QMap<QString, QString> pairs;
    const std::optional<QStringList> items = responseComponents(text);
    if (!items || items->isEmpty() || items->size() % 2 != 0)
        return pairs;
    for (qsizetype i = 0; i + 1 < items->size(); i += 2) {
        const QString name = responseComponentValue(items->at(i));
        const QString value = responseComponentValue(items->at(i + 1));
        if (name.isNull() || value.isNull())
            continue;
        pairs.insert(name, value);
    }
    return pairs;
}

// With "* 12 FETCH" and *start at 0, the calls give "*" and "12" and leave *start at 5; the next
// returns null and does not move it.
QString nextWord(const QString &text, qsizetype *start, qsizetype end)
{
    end = qMin(end, text.size());
    const qsizetype blank = text.indexOf(QLatin1Char(' '), *start);
    if (blank < 0 || blank >= end)
        return {};
    const QString word = text.mid(*start, blank - *start);
    *start = blank + 1;
    return word;
}

// Removes at most one parenthesis from each end, independently: "((a) b)" becomes "(a) b".
QString stringByTrimmingParenthesis(const QString &text)
{
    QString result = text;
    if (result.startsWith(QLatin1Char('(')))
        result.remove(0, 1);
    if (result.endsWith(QLatin1Char(')')))
        result.chop(1);
    return result;
}

// Escapes quotes and backslashes, which responseComponentValue undoes.
QString quotedString(const QString &text)
{
    QString quoted = QStringLiteral("\"");
    for (QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    return quoted + QLatin1Char('"');
}

} // namespace IMAPAdditions
