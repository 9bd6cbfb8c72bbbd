/*
 * Turns the head of an HTTP response into the values callers ask for. The constructor parses the
 * media type, charset and length once and stores them, while the file name is worked out on each
 * call. Both rely on the same case-blind field lookup.
 */
#include "HTTPURLResponse.h"

namespace platform {

HTTPURLResponse::HTTPURLResponse(QUrl url, int statusCode, QVariantMap headerFields)
    : m_url(std::move(url))
    , m_statusCode(statusCode)
    , m_headerFields(std::move(headerFields))
{
    // m_headerFields is already set here, and the lookup's virtual call reaches this class's own
    // allHeaderFields(), since no override runs during construction.
    const QString contentType = valueForHTTPHeaderField(QStringLiteral("Content-Type"));
    const QStringList parts = contentType.split(QLatin1Char(';'));
    // The field `Text/HTML; charset="UTF-8"` gives text/html here and utf-8 below, once the quotes
    // are stripped.
    m_mimeType = parts.value(0).trimmed().toLower();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString parameter = parts.at(i).trimmed();
        if (parameter.startsWith(QLatin1String("charset="), Qt::CaseInsensitive)) {
            QString name = parameter.mid(8).trimmed();
            if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
                name = name.mid(1, name.size() - 2);
            m_textEncodingName = name.toLower();
        }
    }
    bool ok = false;
    // Repeated fields joined as "10, 10" do not parse and leave the length at -1, as a negative
    // number does.
    const qint64 length = valueForHTTPHeaderField(QStringLiteral("Content-Length")).trimmed().toLongLong(&ok);
    m_expectedContentLength = ok && length >= 0 ? length : -1;
}

HTTPURLResponse::~HTTPURLResponse() = default;

QString HTTPURLResponse::valueForHTTPHeaderField(const QString &field) const
{
    // Held in a local because the map is returned by value: both iterators must come from one
    // copy.
    const QVariantMap fields = allHeaderFields();
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it) {
        if (it.key().compare(field, Qt::CaseInsensitive) == 0)
            return it.value().toString();
    }
    return {};
}

QString HTTPURLResponse::suggestedFilename() const
{
    auto usable = [](QString name) {
        // Keeps what follows the last slash of either kind: "docs\a.txt" becomes "a.txt", and "a/"
        // becomes empty, which moves the search to the next source.
        name = name.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1).trimmed();
        return name == QLatin1String(".") || name == QLatin1String("..") ? QString() : name;
    };
    const QString disposition = valueForHTTPHeaderField(QStringLiteral("Content-Disposition"));
    for (const QString &part : disposition.split(QLatin1Char(';'))) {
        const QString parameter = part.trimmed();
        if (!parameter.startsWith(QLatin1String("filename="), Qt::CaseInsensitive))
            continue;
        QString value = parameter.mid(9).trimmed();
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        if (const QString name = usable(value); !name.isEmpty())
            return name;
    }
    if (const QString name = usable(m_url.fileName()); !name.isEmpty())
        return name;
    if (!m_url.host().isEmpty())
        return m_url.host();
    return QStringLiteral("unknown");
}

} // namespace platform
