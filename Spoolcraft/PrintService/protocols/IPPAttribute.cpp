/*
 * Pairs a name with a value, compares such pairs, and writes them in keyed or IPP binary form. For
 * the binary form the attribute writes the tag and the name, then hands over to the value.
 * Separate helpers rank the names that lead an operation group and match names against wildcard
 * patterns.
 */
#include "IPPAttribute.h"

#include "IPPArchiver.h"

namespace {

// Letters without case or diacritics, so that names compare loosely.
QString folded(const QString &text)
{
    // Decomposing splits an accented letter into its base letter and combining marks, which the
    // loop then drops: "É" ends up as "e".
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing || c.category() == QChar::Mark_SpacingCombining
            || c.category() == QChar::Mark_Enclosing)
            continue;
        out.append(c);
    }
    return out.toCaseFolded();
}

} // namespace

bool IPPNameMatchesPattern(const QString &patternText, const QString &nameText)
{
    const QString pattern = folded(patternText);
    const QString name = folded(nameText);
    // Greedy match with backtracking to the last "*": linear in practice, no recursion.
    qsizetype p = 0, n = 0, star = -1, mark = 0;
    // star is the position of the last "*" and mark is where the text after its run is being
    // tried. For "*ab" on "aab", the first "a" matches but "b" fails against the second "a", so
    // mark moves to 1 and matching resumes after the star, this time with success.
    while (n < name.size()) {
        if (p < pattern.size() && (pattern.at(p) == QLatin1Char('?') || pattern.at(p) == name.at(n))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern.at(p) == QLatin1Char('*')) {
            star = p++;
            mark = n;
        } else if (star >= 0) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    // The name is used up, so whatever remains of the pattern must be stars standing for empty
    // runs: "job-*" matches "job-".
    while (p < pattern.size() && pattern.at(p) == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
}

IPPAttribute::IPPAttribute(IPPValuePtr value, QString name)
    : m_value(std::move(value))
    , m_name(std::move(name))
{ }

const QHash<QString, qint64> &IPPAttribute::attributeOrderToNameSpec()
{
    static const QHash<QString, qint64> table = {
        { QStringLiteral("attributes-charset"), 0 },
        { QStringLiteral("attributes-natural-language"), 1 },
        { QStringLiteral("printer-uri"), 2 },
        { QStringLiteral("job-uri"), 3 },
        { QStringLiteral("requesting-user-name"), 4 },
    };
    return table;
}

std::optional<qint64> IPPAttribute::_attributeOrderFromCodename(const QString &name)
{
    const auto &table = attributeOrderToNameSpec();
    const auto it = table.constFind(name);
    if (it == table.constEnd())
        return std::nullopt;
    return it.value();
}

qint64 IPPAttribute::_attributeOrder() const
{
    // Names outside the table share the largest value, which puts them after the listed ones and
    // leaves them equal among themselves.
    return _attributeOrderFromCodename(m_name).value_or(std::numeric_limits<qint64>::max());
}

bool IPPAttribute::isEqual(const IPPAttribute &other) const
{
    if (m_name != other.m_name)
        return false;
    // Two missing values are equal; a missing and a present one are not.
    if (!m_value || !other.m_value)
        return !m_value && !other.m_value;
    return m_value->isEqual(*other.m_value);
}

size_t IPPAttribute::hash() const
{
    // Built from the same two parts that isEqual compares, so equal attributes hash alike as long
    // as equal values do.
    return (m_value ? m_value->hash() : 0) ^ qHash(m_name);
}

QString IPPAttribute::description() const
{
    // Both texts are filled in by one call, so a "%2" inside the name is not taken for a
    // placeholder.
    return QStringLiteral("%1 = %2").arg(m_name, m_value ? m_value->description() : QStringLiteral("(null)"));
}

void IPPAttribute::encodeIPP(IPPArchiver &coder) const
{
    // A nameless attribute would read back as a further value of the one before it.
    if (!m_value || IPPArchiver::stringBytes(m_name, platform::StringEncoding::ascii()).isEmpty())
        throw IPPCodingError(IPPCodingError::InvalidArgument, IPPValueErrors::InvalidParameter);
    // The first value's own tag leads, so a multi-valued attribute of mixed syntaxes stays readable.
    const QList<IPPValuePtr> values = m_value->arrayValue();
    // An array without entries has no first value, so its own tag is written instead.
    coder.ipp_encodeByte(qint8(values.isEmpty() ? m_value->tag() : values.first()->tag()));
    coder.ipp_encodeASCIIString(m_name);
    m_value->encodeIPP(coder);
}

void IPPAttribute::encodeWithCoder(platform::KeyedArchiver &coder) const
{
    coder.encodeValue(m_name, QStringLiteral("name"));
    coder.encodeObject(m_value.get(), QStringLiteral("value"));
}

std::shared_ptr<IPPAttribute> IPPAttribute::decode(platform::KeyedUnarchiver &coder)
{
    // Without a stored name the result is null, and the value is not read at all.
    if (!coder.containsValue(QStringLiteral("name")))
        return nullptr;
    return attributeWithValue(
        coder.decodeObjectOfClass<IPPValue>(QStringLiteral("value")), coder.decodeString(QStringLiteral("name")));
}

namespace {
// Runs during static initialisation, under the same name that archiveClassName() returns.
const bool keyedAttributeRegistered = [] {
    platform::KeyedUnarchiver::registerClass<IPPAttribute>(QStringLiteral("IPPAttribute"));
    return true;
}();
} // namespace
