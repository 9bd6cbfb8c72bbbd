#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUrl>

namespace testsupport {

// The first form of a page, read as a browser reads it: where it goes (its action resolved against
// the page's address, its method) and its input fields. A person's typing fills the fields by
// their kind; the submission is encoded as a browser encodes it.
class HtmlForm
{
public:
    struct Field
    {
        QString type; // "text" when the tag names none
        QString name;
        QString value;
    };

    // Not valid when the page holds no form.
    HtmlForm(const QByteArray &html, const QUrl &page);

    bool isValid() const { return m_valid; }
    QUrl action() const { return m_action; }
    QString method() const { return m_method; }
    const QList<Field> &fields() const { return m_fields; }

    // The account name typed into the form's text or e-mail field, the password into its password
    // field; hidden fields keep their values.
    void type(const QString &account, const QString &password);
    // The fields as a browser posts them (application/x-www-form-urlencoded).
    QByteArray encoded() const;

    // The text of the first element of the class ("refusal"), tags removed; empty when none.
    static QString textOfClass(const QByteArray &html, const QString &className);

private:
    bool m_valid = false;
    QUrl m_action;
    QString m_method = QStringLiteral("get");
    QList<Field> m_fields;
};

// What a browser ended on.
struct BrowserVisit
{
    int status = 0;
    QUrl url;
};

// A person's sign-in on a service's page in a browser: the page fetched, its form filled with the
// account and password and posted, redirects followed; where the browser ended. Turns the event
// loop until then (up to the limit).
BrowserVisit signInOnPage(const QUrl &page, const QString &account, const QString &password, int limitMs = 30000);

} // namespace testsupport
