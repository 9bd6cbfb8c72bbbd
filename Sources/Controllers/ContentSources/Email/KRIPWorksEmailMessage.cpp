#include "KRIPWorksEmailMessage.h"

#include <QtCore/QRegularExpression>

KRIPWorksEmailMessage::KRIPWorksEmailMessage(const QString &headersString)
    : KREmailMessageBase(KRMIMEHeaders::MIMEHeadersFromString(headersString))
    , m_headersString(headersString)
{ }

QString KRIPWorksEmailMessage::subject() const
{
    QString text = KREmailMessageBase::subject();
    if (text.isNull() || !text.contains(QLatin1Char('\t')))
        return text;
    // A tab is white space between words (folded or envelope subjects): one space, never nothing.
    static const QRegularExpression tabbed(QStringLiteral("[ \\t]*\\t[ \\t]*"));
    return text.replace(tabbed, QStringLiteral(" ")).trimmed();
}
