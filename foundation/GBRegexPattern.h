#pragma once

#include <QtCore/QString>

#include <regex.h>

#include <memory>

// A compiled POSIX regular expression. A pattern that is null or does not compile is kept as an
// object that never matches. Not changed after it is made, so any thread may use it.
class GBRegexPattern
{
public:
    // Syntax types: 0 is basic syntax, any other value extended syntax.
    static constexpr int BasicType = 0;
    static constexpr int ExtendedType = 1;

    static std::shared_ptr<GBRegexPattern> patternWithString(const QString &pattern, bool caseInsensitive, int type);

    GBRegexPattern(const QString &pattern, bool caseInsensitive, int type);
    ~GBRegexPattern();
    GBRegexPattern(const GBRegexPattern &) = delete;
    GBRegexPattern &operator=(const GBRegexPattern &) = delete;

    // Searches the string; with wholeString the match must cover it from its first to its last byte.
    bool match(const QString &string, bool wholeString) const;

    // The compiled expression, or null when there is none.
    const regex_t *expression() const { return m_compiled ? &m_expression : nullptr; }
    // REG_EXTENDED for the extended type, ORed with REG_ICASE when case is ignored.
    int options() const { return m_options; }

private:
    regex_t m_expression {};
    bool m_compiled = false;
    int m_options = 0;
};
