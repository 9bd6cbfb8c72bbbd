#pragma once

#include "IMAPClient.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>

namespace platform {

// One item of response data: an atom (numbers and bracketed names included), a string (quoted or
// literal), NIL or a parenthesised list.
struct IMAPClient::Value
{
    enum Kind { Atom, String, Nil, List };
    Kind kind = Nil;
    QByteArray text;
    QList<Value> items;

    bool isAtom(const char *name) const { return kind == Atom && text.compare(name, Qt::CaseInsensitive) == 0; }
    QString string() const { return kind == Nil ? QString() : QString::fromUtf8(text); }
    const Value *at(qsizetype i) const { return i >= 0 && i < items.size() ? &items.at(i) : nullptr; }
    // The value after the name in a list of name-value pairs.
    const Value *field(const char *name) const
    {
        for (qsizetype i = 0; i + 1 < items.size(); i += 2) {
            if (items.at(i).isAtom(name))
                return &items.at(i + 1);
        }
        return nullptr;
    }

    // Parses the items of wire text (literals in their "{n}" CR LF form) from *at up to the end or
    // the closing parenthesis of the enclosing list. False for malformed text.
    static bool parseItems(const QByteArray &wire, qsizetype *at, int depth, QList<Value> *out);
};

// One response as read: its first line and its whole text with the literals kept in memory.
struct IMAPClient::Response
{
    QByteArray firstLine;
    QByteArray wire;
};

} // namespace platform
