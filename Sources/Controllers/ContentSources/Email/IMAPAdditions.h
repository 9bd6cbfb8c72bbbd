#pragma once

#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// A small tokenizer of IMAP response data: atoms, numbers, NIL, quoted strings (with "\\" and "\""
// escapes) and parenthesised lists. Literals are turned into quoted strings before a line reaches it
// (KRIMAPResponse). Parentheses and escaped quotes inside a quoted string are text.
namespace IMAPAdditions {

enum IMAPResponseStringContentType : int {
    IMAPResponseStringNotList = 0,
    IMAPResponseStringList = 1, // one parenthesised list
    IMAPResponseStringListRun = 2, // parenthesised lists one after another
};

int responseStringContentType(const QString &text);
// The top-level items of a text of the given class; nothing for class 0. Items keep their quotes
// and parentheses; two blanks in a row give an empty item.
std::optional<QStringList> responseComponentsWithStringContentType(const QString &text, int type);
std::optional<QStringList> responseComponents(const QString &text);
// Null for NIL; the unescaped text of a quoted string; anything else unchanged.
QString responseComponentValue(const QString &item);
// The items as name-value pairs; empty for no items or an odd count. Pairs with a NIL side are
// skipped; a later name replaces an earlier one. Names as sent.
QMap<QString, QString> responsePairedComponents(const QString &text);
// The next blank-delimited word from *start up to end; *start moves past the blank. Null when no
// blank follows (the last word of a line is not a word).
QString nextWord(const QString &text, qsizetype *start, qsizetype end);
QString stringByTrimmingParenthesis(const QString &text);
// The text as an IMAP quoted string.
QString quotedString(const QString &text);

} // namespace IMAPAdditions
