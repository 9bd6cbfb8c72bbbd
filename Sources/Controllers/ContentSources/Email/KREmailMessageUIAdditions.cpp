#include "KREmailMessageUIAdditions.h"

#include <QtCore/QLocale>

QString EmailMessageUIAdditions::dateString(const KREmailMessage &message, const QDateTime &now)
{
    const QDateTime date = message.date();
    if (!date.isValid())
        return QString();
    const QDateTime local = date.toLocalTime();
    const QLocale locale;
    if (local.date() == now.toLocalTime().date())
        return locale.toString(local.time(), QLocale::ShortFormat);
    return locale.toString(local.date(), QLocale::ShortFormat);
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
