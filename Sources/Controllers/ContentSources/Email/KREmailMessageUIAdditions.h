#pragma once

#include "KREmailMessage.h"

#include <QtCore/QDateTime>

// The display texts every message view shares.
namespace EmailMessageUIAdditions {

// Empty without a date; the local short time when the date falls on today's calendar day (local
// time, Gregorian), else the local short date.
QString dateString(const KREmailMessage &message, const QDateTime &now = QDateTime::currentDateTime());
// The sender's name, else its address.
QString senderText(const KREmailMessage &message);
// The badge's count: the attachments once the message's structure (its body part) is known, else 0.
quint64 numberOfAttachmentsToShow(const KREmailMessage &message);

} // namespace EmailMessageUIAdditions
