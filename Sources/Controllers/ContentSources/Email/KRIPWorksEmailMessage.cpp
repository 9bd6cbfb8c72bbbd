#include "KRIPWorksEmailMessage.h"

KRIPWorksEmailMessage::KRIPWorksEmailMessage(const QString &headersString)
    : KREmailMessageBase(KRMIMEHeaders::MIMEHeadersFromString(headersString))
    , m_headersString(headersString)
{ }

QString KRIPWorksEmailMessage::subject() const
{
    QString text = KREmailMessageBase::subject();
    return text.isNull() ? text : text.remove(QLatin1Char('\t'));
}
