#pragma once

#include "LocalHttpServer.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>

namespace testsupport {

// A service's sign-in page at its authorisation address: a form asking for the test account's
// name and password, posted back to the page's own address (its query, the authorisation request,
// kept). The right pair sends the browser on with a redirect; a wrong one shows the form again with
// a refusal. The password is drawn when the page is made, so no run knows another's.
class SignInPage
{
public:
    // The account the stand-ins sign in; each page draws a password of its own.
    static inline const QString TestAccount = QStringLiteral("jane.doe@example.com");
    static inline const QString Refusal = QStringLiteral("The account name or the password is wrong.");

    SignInPage(QString serviceName, QString account = TestAccount);

    const QString &account() const { return m_account; }
    const QString &password() const { return m_password; }

    // The answer to a request at the page. A request the service refuses (`problem` not empty)
    // gets a page that says so, no form. A GET gets the form; a POST of the form with the account's
    // name and password is sent on to where `signedIn` answers (the service's own refusal when it
    // answers nothing), any other POST gets the form with the refusal.
    HttpResponse answer(const HttpRequest &request, const QString &problem, const std::function<QUrl()> &signedIn) const;

    // The form's fields, as a browser sends them (application/x-www-form-urlencoded).
    static QList<QPair<QString, QString>> formFields(const QByteArray &body);

private:
    HttpResponse form(const HttpRequest &request, bool refused, const QString &typedAccount) const;

    QString m_serviceName;
    QString m_account;
    QString m_password;
};

} // namespace testsupport
