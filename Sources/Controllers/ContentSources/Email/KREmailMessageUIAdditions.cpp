/*
 * Turns a message into the texts and the attachment count its views display, without keeping
 * state; the caller may pass the current time, so a date text can be reproduced.
 */
#include "KREmailMessageUIAdditions.h"

#include "platform/DateFormatter.h"

QString EmailMessageUIAdditions::dateString(const KREmailMessage &message, const QDateTime &now)
{
    return platform::DateFormatter::shortTimeOrDate(message.date(), now.toLocalTime().date());
}

QString EmailMessageUIAdditions::senderText(const KREmailMessage &message)
{
    const QString name = message.senderName();
    return name.isEmpty() ? message.senderAddress() : name;
}

quint64 EmailMessageUIAdditions::numberOfAttachmentsToShow(const KREmailMessage &message)
{
    return message.body() ? quint64(message.attachments().size()) : 0;
}
