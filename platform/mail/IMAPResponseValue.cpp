/*
 * Turns the wire text of a response into a tree of values. All nesting levels share the cursor
 * *at: a nested call reads a list's items and stops at the closing parenthesis, which its caller
 * then steps over. Items are appended as they are read, so *out may be partly filled when the
 * result is false.
 */
#include "IMAPClientPrivate.h"

namespace platform {

namespace {

// Nesting of parenthesised lists a response may use.
constexpr int kIMAPMaximumValueDepth = 64;

} // namespace

bool IMAPClient::Value::parseItems(const QByteArray &wire, qsizetype *at, int depth, QList<Value> *out)
{
    // Each nested list costs a recursive call, so the limit bounds the stack a response can use.
    if (depth > kIMAPMaximumValueDepth)
        return false;
    while (*at < wire.size()) {
        const char c = wire.at(*at);
        if (c == ' ') {
            ++*at;
            continue;
        }
        // Left unread for the caller; at depth 0 no list is open, so it is malformed.
        if (c == ')')
            return depth > 0;
        Value v;
        if (c == '(') {
            ++*at;
            v.kind = List;
            if (!parseItems(wire, at, depth + 1, &v.items) || *at >= wire.size() || wire.at(*at) != ')')
                return false;
            ++*at;
        } else if (c == '"') {
            v.kind = String;
            ++*at;
            bool closed = false;
            while (*at < wire.size()) {
                const char q = wire.at((*at)++);
                // A backslash takes the next byte as it is, so an escaped quote does not end the
                // string.
                if (q == '\\' && *at < wire.size()) {
                    v.text += wire.at((*at)++);
                } else if (q == '"') {
                    closed = true;
                    break;
                } else {
                    v.text += q;
                }
            }
            if (!closed)
                return false;
        } else if (c == '{') {
            // For "{5}" CR LF "hello", close is 2, the content starts at 5 and the cursor ends at
            // 10.
            const qsizetype close = wire.indexOf('}', *at);
            if (close < 0 || wire.mid(close + 1, 2) != "\r\n")
                return false;
            bool ok = false;
            const qint64 n = wire.mid(*at + 1, close - *at - 1).toLongLong(&ok);
            // The length comes from the peer: compared with what is left, never added to a
            // position, so that no length can carry the reader outside the text.
            if (!ok || n < 0 || n > wire.size() - (close + 3))
                return false;
            v.kind = String;
            v.text = wire.mid(close + 3, qsizetype(n));
            *at = close + 3 + qsizetype(n);
        } else {
            v.kind = Atom;
            // Inside brackets, blanks and parentheses belong to the atom: "BODY[HEADER.FIELDS
            // (DATE)]" stays one name.
            int brackets = 0;
            while (*at < wire.size()) {
                const char a = wire.at(*at);
                if (a == '[')
                    ++brackets;
                else if (a == ']')
                    --brackets;
                else if (brackets <= 0 && (a == ' ' || a == '(' || a == ')' || a == '\r' || a == '\n'))
                    break;
                v.text += a;
                ++*at;
            }
            if (v.text.isEmpty()) {
                ++*at; // a stray CR or LF
                continue;
            }
            if (v.text.compare("NIL", Qt::CaseInsensitive) == 0) {
                v.kind = Nil;
                v.text.clear();
            }
        }
        out->append(std::move(v));
    }
    // Text that ends inside a list is malformed.
    return depth == 0;
}

} // namespace platform
