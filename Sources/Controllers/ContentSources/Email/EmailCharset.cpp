/*
 * Converts between mail bytes in a named charset and QString, with UTF-8 as the step in between.
 * Both directions check the name, open an iconv converter for that one call, run the whole input
 * through it and close it again, so no converter is shared between calls or threads.
 */
#include "EmailCharset.h"

#include <iconv.h>

#include <cerrno>

namespace EmailCharset {
namespace {

// iconv names are case-insensitive; a name with a NUL or an option suffix ("//IGNORE") is refused
// so that outside text never picks the converter's behaviour.
QByteArray iconvCharsetName(const QString &charset)
{
    // Characters outside Latin-1 become "?" here, which the loop below refuses, so they cannot
    // slip through as another name.
    const QByteArray name = charset.trimmed().toLatin1();
    if (name.isEmpty() || name.size() > 64)
        return {};
    for (char c : name) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
            || c == '_' || c == '.' || c == ':' || c == '+';
        if (!allowed)
            return {};
    }
    return name;
}

// Owns one iconv handle from iconv_open to iconv_close. Copying is ruled out because two owners
// would close the same handle twice. Check isValid before convert.
class EmailIconv
{
public:
    EmailIconv(const QByteArray &to, const QByteArray &from)
        : m_cd(iconv_open(to.constData(), from.constData()))
    { }
    ~EmailIconv()
    {
        if (isValid())
            iconv_close(m_cd);
    }
    EmailIconv(const EmailIconv &) = delete;
    EmailIconv &operator=(const EmailIconv &) = delete;

    bool isValid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // The whole input converted; nothing at the first invalid or unrepresentable sequence.
    std::optional<QByteArray> convert(const QByteArray &input)
    {
        QByteArray output;
        QByteArray buffer(4096, Qt::Uninitialized);
        // iconv takes a non-const pointer by its signature but does not write to the input, so the
        // shared data need not be detached.
        char *in = const_cast<char *>(input.constData());
        size_t inLeft = size_t(input.size());
        for (;;) {
            char *out = buffer.data();
            size_t outLeft = size_t(buffer.size());
            const size_t done
                = inLeft ? iconv(m_cd, &in, &inLeft, &out, &outLeft) : iconv(m_cd, nullptr, nullptr, &out, &outLeft);
            // Saved at once, because the append may allocate memory and change errno.
            const int savedErrno = errno;
            output.append(buffer.constData(), buffer.size() - qsizetype(outLeft));
            if (done != size_t(-1)) {
                // The pointer doubles as a flag: while it is set, one more round runs without
                // input so that stateful charsets can write their closing sequence.
                if (inLeft == 0 && in != nullptr) {
                    in = nullptr; // flush shift state once
                    continue;
                }
                if (inLeft == 0)
                    return output;
                continue;
            }
            // A full buffer only means another round: 10000 ASCII bytes take rounds of 4096, 4096
            // and 1808. Other errors, including a sequence cut off at the end, discard everything
            // converted so far.
            if (savedErrno != E2BIG)
                return std::nullopt;
        }
    }

private:
    iconv_t m_cd;
};

} // namespace

bool isKnownCharset(const QString &charset)
{
    const QByteArray name = iconvCharsetName(charset);
    // The converter is opened just to see whether iconv accepts the name, and is closed at the end
    // of the expression.
    return !name.isEmpty() && EmailIconv("UTF-8", name).isValid();
}

std::optional<QString> decode(const QByteArray &bytes, const QString &charset)
{
    const QByteArray name = iconvCharsetName(charset);
    if (name.isEmpty())
        return std::nullopt;
    EmailIconv converter("UTF-8", name);
    if (!converter.isValid())
        return std::nullopt;
    const std::optional<QByteArray> utf8 = converter.convert(bytes);
    if (!utf8)
        return std::nullopt;
    return QString::fromUtf8(*utf8);
}

std::optional<QByteArray> encode(const QString &text, const QString &charset)
{
    const QByteArray name = iconvCharsetName(charset);
    if (name.isEmpty())
        return std::nullopt;
    EmailIconv converter(name, "UTF-8");
    if (!converter.isValid())
        return std::nullopt;
    return converter.convert(text.toUtf8());
}

} // namespace EmailCharset
