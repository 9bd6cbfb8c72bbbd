#include "GBRegexPattern.h"

#include <QtCore/QByteArray>

#include <clocale>
#include <locale.h>

namespace {

// Bracket ranges such as [A-Z] must mean code point ranges whatever the user's locale is, and
// UTF-8 text must be read as characters, so compiling and matching run in the C.UTF-8 locale.
locale_t patternLocale()
{
    static const locale_t locale = [] {
        locale_t l = newlocale(LC_ALL_MASK, "C.UTF-8", locale_t(0));
        if (!l)
            l = newlocale(LC_ALL_MASK, "C", locale_t(0));
        return l;
    }();
    return locale;
}

class ScopedPatternLocale
{
public:
    ScopedPatternLocale()
    {
        if (locale_t l = patternLocale())
            m_previous = uselocale(l);
    }
    ~ScopedPatternLocale()
    {
        if (m_previous)
            uselocale(m_previous);
    }
    ScopedPatternLocale(const ScopedPatternLocale &) = delete;
    ScopedPatternLocale &operator=(const ScopedPatternLocale &) = delete;

private:
    locale_t m_previous = locale_t(0);
};

} // namespace

std::shared_ptr<GBRegexPattern> GBRegexPattern::patternWithString(
    const QString &pattern, bool caseInsensitive, int type)
{
    return std::make_shared<GBRegexPattern>(pattern, caseInsensitive, type);
}

GBRegexPattern::GBRegexPattern(const QString &pattern, bool caseInsensitive, int type)
{
    if (type != BasicType)
        m_options |= REG_EXTENDED;
    if (caseInsensitive)
        m_options |= REG_ICASE;
    if (pattern.isNull())
        return;
    const QByteArray text = pattern.toUtf8();
    // An embedded NUL would silently cut the pattern short.
    if (text.contains('\0'))
        return;
    ScopedPatternLocale scope;
    // A failed compile frees its own storage; the object then keeps no expression.
    m_compiled = regcomp(&m_expression, text.constData(), m_options) == 0;
}

GBRegexPattern::~GBRegexPattern()
{
    if (m_compiled)
        regfree(&m_expression);
}

bool GBRegexPattern::match(const QString &string, bool wholeString) const
{
    if (!m_compiled || string.isNull())
        return false;
    const QByteArray text = string.toUtf8();
    regmatch_t position {};
    int result;
    {
        ScopedPatternLocale scope;
        result = regexec(&m_expression, text.constData(), 1, &position, 0);
    }
    if (result != 0)
        return false;
    if (!wholeString)
        return true;
    // The matcher stops at an embedded NUL, so such text never matches as a whole.
    return position.rm_so == 0 && position.rm_eo == regoff_t(text.size());
}
