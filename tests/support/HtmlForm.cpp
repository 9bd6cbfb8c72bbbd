/*
 * Plays the part of a browser at a sign-in page, with regular expressions in place of an HTML
 * parser. The HtmlForm constructor reads the first form of a page into an action, a method and a
 * list of fields; type() fills in the log-in and encoded() makes the request body from the same
 * list. signInOnPage() runs these in that order between a GET and a POST, while textOfClass()
 * separately picks the text of one element out of a page.
 */
#include "HtmlForm.h"

#include "TestSupport.h"

#include <QtCore/QHash>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <memory>
#include <QtCore/QRegularExpression>

namespace testsupport {

namespace {

// Character references decoded: the named ones a page escapes with, and numeric ones.
QString htmlFormDecoded(const QString &text)
{
    static const QRegularExpression reference(QStringLiteral("&(#[0-9]+|#[xX][0-9A-Fa-f]+|amp|lt|gt|quot|apos);"));
    QString decoded;
    qsizetype from = 0;
    // The text is scanned once and decoded output is not looked at again, so "&amp;lt;" becomes
    // "&lt;" and not "<".
    auto matches = reference.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        decoded += text.mid(from, match.capturedStart() - from);
        const QString name = match.captured(1);
        if (name.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            const uint code = name.startsWith(QLatin1String("#x"), Qt::CaseInsensitive) ? name.mid(2).toUInt(&ok, 16)
                                                                                          : name.mid(1).toUInt(&ok, 10);
            // Zero, numbers above the last Unicode code point and numbers too large for uint add
            // nothing, so such a reference vanishes from the text. "&#65;" and "&#x41;" both give
            // "A".
            if (ok && code > 0 && code <= 0x10FFFF)
                decoded += QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
        } else {
            static const QHash<QString, QChar> named { { QStringLiteral("amp"), QLatin1Char('&') },
                { QStringLiteral("lt"), QLatin1Char('<') }, { QStringLiteral("gt"), QLatin1Char('>') },
                { QStringLiteral("quot"), QLatin1Char('"') }, { QStringLiteral("apos"), QLatin1Char('\'') } };
            decoded += named.value(name);
        }
        from = match.capturedEnd();
    }
    return decoded + text.mid(from);
}

// The attributes of a start tag, names in lower case.
QHash<QString, QString> htmlFormAttributes(const QString &tag)
{
    // Group 1 is the name; the value lands in group 2 when in double quotes, 3 in single quotes
    // and 4 when bare. An attribute without a value, such as "checked", captures none of them and
    // is stored with an empty string.
    static const QRegularExpression attribute(
        QStringLiteral(R"re(([A-Za-z_:][-A-Za-z0-9_:.]*)(?:\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s"'=<>`]+)))?)re"));
    QHash<QString, QString> attributes;
    // The tag's name is skipped.
    const qsizetype start = tag.indexOf(QRegularExpression(QStringLiteral("\\s")));
    // A tag without whitespace, such as "<form>", has no attributes. The constructor then falls
    // back to method "get" and the page's own address.
    if (start < 0)
        return attributes;
    auto matches = attribute.globalMatch(tag, start);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        QString value = match.captured(2);
        if (value.isNull())
            value = match.captured(3);
        if (value.isNull())
            value = match.captured(4);
        attributes.insert(match.captured(1).toLower(), htmlFormDecoded(value));
    }
    return attributes;
}

} // namespace

HtmlForm::HtmlForm(const QByteArray &html, const QUrl &page)
{
    const QString text = QString::fromUtf8(html);
    static const QRegularExpression formTag(QStringLiteral("<form\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch form = formTag.match(text);
    // Returning here skips the line that sets m_valid, which is how a page without a form is told
    // apart.
    if (!form.hasMatch())
        return;
    const qsizetype end = text.indexOf(QLatin1String("</form"), form.capturedEnd(), Qt::CaseInsensitive);
    // If the closing tag is missing, the length -1 takes everything up to the end of the page.
    const QString inside = text.mid(form.capturedEnd(), end < 0 ? -1 : end - form.capturedEnd());
    const QHash<QString, QString> attributes = htmlFormAttributes(form.captured());
    m_action = page.resolved(QUrl(attributes.value(QStringLiteral("action"))));
    m_method = attributes.value(QStringLiteral("method"), QStringLiteral("get")).toLower();
    static const QRegularExpression inputTag(QStringLiteral("<input\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    auto inputs = inputTag.globalMatch(inside);
    while (inputs.hasNext()) {
        const QHash<QString, QString> input = htmlFormAttributes(inputs.next().captured());
        // An input without a name is not submitted by browsers, so it is not kept.
        if (!input.contains(QStringLiteral("name")))
            continue;
        // An input without a type counts as "text", as in HTML, so type() will fill it with the
        // account.
        m_fields.append({ input.value(QStringLiteral("type"), QStringLiteral("text")).toLower(),
            input.value(QStringLiteral("name")), input.value(QStringLiteral("value")) });
    }
    m_valid = true;
}

void HtmlForm::type(const QString &account, const QString &password)
{
    // Every text or email field gets the account. Fields of other types, hidden ones among them,
    // keep the value the page gave, so they are sent back unchanged.
    for (Field &field : m_fields) {
        if (field.type == QLatin1String("text") || field.type == QLatin1String("email"))
            field.value = account;
        else if (field.type == QLatin1String("password"))
            field.value = password;
    }
}

QByteArray HtmlForm::encoded() const
{
    QByteArray body;
    for (const Field &field : m_fields) {
        // Buttons are left out, as if the form were sent without pressing one.
        if (field.type == QLatin1String("submit") || field.type == QLatin1String("button"))
            continue;
        if (!body.isEmpty())
            body += '&';
        // Names and values are encoded separately, so a "&" or "=" inside them can't split a pair:
        // the value "a&b c" is sent as "a%26b%20c".
        body += QUrl::toPercentEncoding(field.name) + '=' + QUrl::toPercentEncoding(field.value);
    }
    return body;
}

QString HtmlForm::textOfClass(const QByteArray &html, const QString &className)
{
    const QString text = QString::fromUtf8(html);
    // Group 1 is the tag's name, which the closing tag must repeat; group 2 is the content. The
    // match ends at the first such closing tag, so a nested element of the same name cuts the text
    // short. Only class attributes in double quotes are found.
    const QRegularExpression element(
        QStringLiteral(R"re(<(\w+)\b[^>]*\bclass\s*=\s*"[^"]*\b%1\b[^"]*"[^>]*>(.*?)</\1\s*>)re")
            .arg(QRegularExpression::escape(className)),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = element.match(text);
    if (!match.hasMatch())
        return QString();
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    // Tags are removed before decoding, so an escaped "&lt;b&gt;" stays in the result as the text
    // "<b>". Runs of whitespace, line breaks included, become single spaces.
    return htmlFormDecoded(match.captured(2).remove(tags)).simplified();
}

BrowserVisit signInOnPage(const QUrl &page, const QString &account, const QString &password, int limitMs)
{
    // One manager serves both requests, so cookies set with the page are sent back with the form.
    QNetworkAccessManager browser;
    // Takes ownership of the reply, which is deleted on return, so its status, address and body
    // are copied out first. limitMs applies to each request, so a full sign-in may wait twice that
    // long. A reply without an HTTP status gives 0.
    const auto finish = [&](QNetworkReply *raw) {
        std::unique_ptr<QNetworkReply> reply(raw);
        waitUntil([&] { return reply->isFinished(); }, limitMs);
        return std::make_pair(BrowserVisit { reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->url() },
            reply->readAll());
    };
    const auto [shown, html] = finish(browser.get(QNetworkRequest(page)));
    // The form is resolved against the address of the reply, which after a redirect may differ
    // from page.
    HtmlForm form(html, shown.url);
    // When there is no form to post, the caller gets the visit to the page itself, with its status
    // and address.
    if (shown.status != 200 || !form.isValid() || form.method() != QLatin1String("post"))
        return shown;
    form.type(account, password);
    QNetworkRequest post(form.action());
    post.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    return finish(browser.post(post, form.encoded())).first;
}

} // namespace testsupport
