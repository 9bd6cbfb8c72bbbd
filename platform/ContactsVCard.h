#pragma once

#include "ContactsStore.h"

#include <QtCore/QByteArray>

namespace platform::ContactsVCard {

// A person as a vCard 3.0 (UTF-8, CRLF lines folded at 75 octets). Every value is escaped, so
// no text of the person can end a line or start a property of its own.
QByteArray encode(const ContactPerson &person);

// The name and e-mail addresses of a vCard; unknown properties are skipped. Null (with the
// reason) for text that is not one vCard. The person has no record ID.
ContactPersonPtr decode(const QByteArray &bytes, ErrorPtr *error = nullptr);

// Text value escaping of the format, both ways.
QString escapeText(const QString &text);
QString unescapeText(const QString &text);

} // namespace platform::ContactsVCard
