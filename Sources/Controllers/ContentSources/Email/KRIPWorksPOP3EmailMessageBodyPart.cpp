/*
 * Strips tabs from the inherited file name when the part is the body.
 */
#include "KRIPWorksPOP3EmailMessageBodyPart.h"

QString KRIPWorksPOP3EmailMessageBodyPart::encodedFileName() const
{
    QString name = KRIPWorksEmailMessageBodyPart::encodedFileName();
    if (isBody())
        name.remove(QLatin1Char('\t'));
    return name;
}
