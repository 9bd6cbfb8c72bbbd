/*
 * Answers requests at a sign-in address with HTML built from string templates, and turns a correct
 * post into a redirect. answer() decides in a fixed order: a refused request, the method, then the
 * posted account and password; only when those match does it ask the caller's function for the
 * next address. form() draws the same form for a first visit and for a failed try. The members are
 * set in the constructor and stay unchanged, so one request leaves nothing behind for the next.
 */
#include "SignInPage.h"

#include <QtCore/QRandomGenerator>

namespace testsupport {

namespace {

QString signInPageEscaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// Eight letters and digits a person can read off a terminal and type (no 0/O, 1/l).
QString signInPageFreshPassword()
{
    static const char alphabet[] = "abcdefghijkmnpqrstuvwxyz23456789";
    QString password;
    // The array's size counts the closing null, so one is taken off: 33 bytes give bounded(32), an
    // index from 0 to 31.
    for (int i = 0; i < 8; ++i)
        password += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet - 1))]);
    return password;
}

} // namespace

SignInPage::SignInPage(QString serviceName, QString account)
    : m_serviceName(std::move(serviceName))
    , m_account(std::move(account))
    , m_password(signInPageFreshPassword())
{
}

QList<QPair<QString, QString>> SignInPage::formFields(const QByteArray &body)
{
    QList<QPair<QString, QString>> fields;
    for (const QByteArray &pair : body.split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype equals = pair.indexOf('=');
        // Plus signs become spaces before the percent escapes are decoded, so an escaped plus
        // survives: "a%2Bb+c" gives "a+b c".
        const auto decode = [](QByteArray part) { return QUrl::fromPercentEncoding(part.replace('+', ' ')); };
        // Only the first '=' separates: "a=b=c" gives the value "b=c", and a piece without one is
        // a name with an empty value.
        fields.append({ decode(pair.left(equals < 0 ? pair.size() : equals)),
            equals < 0 ? QString() : decode(pair.mid(equals + 1)) });
    }
    return fields;
}

HttpResponse SignInPage::answer(
    const HttpRequest &request, const QString &problem, const std::function<QUrl()> &signedIn) const
{
    if (!problem.isEmpty()) {
        return LocalHttpServer::text(400,
            QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title></head>\n"
                           "<body><h1>Sign-in request refused</h1>\n<p class=\"problem\">%2</p></body></html>\n")
                .arg(signInPageEscaped(m_serviceName), signInPageEscaped(problem))
                .toUtf8(),
            "text/html; charset=utf-8");
    }
    if (request.method == "GET")
        return form(request, false, QString());
    if (request.method != "POST")
        return LocalHttpServer::text(405, "Only GET and POST.");
    const QByteArray contentType = request.header("Content-Type").split(';').constFirst().trimmed().toLower();
    QString login;
    QString password;
    if (contentType == "application/x-www-form-urlencoded") {
        for (const auto &[name, value] : formFields(request.body)) {
            if (name == QLatin1String("login"))
                login = value;
            else if (name == QLatin1String("password"))
                password = value;
        }
    }
    // A post of another content type gets here with both strings empty and is refused, as
    // m_password is never empty. Outer spaces and letter case are forgiven in the account, not in
    // the password.
    if (login.trimmed().compare(m_account, Qt::CaseInsensitive) != 0 || password != m_password)
        return form(request, true, login);
    const QUrl next = signedIn();
    // The recursion ends at once: given a problem, answer() returns before it could call the empty
    // function.
    if (next.isEmpty())
        return answer(request, QStringLiteral("The service refused the sign-in."), {});
    HttpResponse found;
    found.status = 302;
    found.headers.append({ "Location", next.toEncoded() });
    return found;
}

HttpResponse SignInPage::form(const HttpRequest &request, bool refused, const QString &typedAccount) const
{
    // The form goes back to the address it came from: the authorisation request travels in its query.
    const QString action = QString::fromUtf8(request.target);
    QString html = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Sign in to %1</title></head>\n"
                                  "<body><h1>Sign in to %1</h1>\n")
                       .arg(signInPageEscaped(m_serviceName));
    if (refused)
        html += QStringLiteral("<p class=\"refusal\">%1</p>\n").arg(signInPageEscaped(Refusal));
    // Both values go in with one arg() call, because the address may hold escapes such as %2F: a
    // second call would take that %2 for a placeholder.
    html += QStringLiteral("<form method=\"post\" action=\"%1\">\n"
                           "<p><label for=\"login\">Account</label> <input type=\"email\" id=\"login\" name=\"login\" "
                           "value=\"%2\" autocomplete=\"username\" required></p>\n"
                           "<p><label for=\"password\">Password</label> <input type=\"password\" id=\"password\" "
                           "name=\"password\" autocomplete=\"current-password\" required></p>\n"
                           "<p><button type=\"submit\">Sign in</button></p>\n</form></body></html>\n")
                .arg(signInPageEscaped(action), signInPageEscaped(typedAccount));
    HttpResponse response = LocalHttpServer::text(200, html.toUtf8(), "text/html; charset=utf-8");
    response.headers.append({ QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store") });
    return response;
}

} // namespace testsupport
