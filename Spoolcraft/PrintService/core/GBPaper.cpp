/*
 * Treats a paper as a value whose name carries the borderless mark and whose numbers are compared
 * exactly. Encoding and decoding share the private keys below, so changing one makes that field
 * unreadable in archives written before. Decoding also restores the value types that equality
 * depends on, and hashing covers a part of what equality compares, so equal papers hash alike.
 */
#include "GBPaper.h"

#include "GBGeometryCoding.h"
#include "GBValueText.h"
#include "platform/Bundle.h"

#include <QtCore/QHash>

#include <algorithm>

const QString GBPaper::SupportedPaperTypesKey = QStringLiteral("supportedPaperTypes");
const QString GBPaper::SupportedPaperSourcesKey = QStringLiteral("supportedPaperSources");
const QString GBPaper::BorderlessSuffix = QStringLiteral("-borderless");

namespace {
const QString PaperNameKey = QStringLiteral("paper-name");
const QString PaperSizeKey = QStringLiteral("paper-size");
const QString PageRectKey = QStringLiteral("paper-pageRect");
const QString PaperAttributesKey = QStringLiteral("paper-attributes");

// Runs while the program loads, so the unarchiver can find the class by name later. The string has
// to match archiveClassName().
const bool registeredGBPaper = [] {
    platform::KeyedUnarchiver::registerClass<GBPaper>(QStringLiteral("GBPaper"));
    return true;
}();
} // namespace

// Maps with the same keys but different values collide here, and equality tells them apart.
// Exclusive-or makes the result independent of the order of the keys.
size_t GBDictionaryHash(const QVariantMap &map)
{
    size_t h = static_cast<size_t>(map.size());
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        h ^= qHash(it.key());
    return h;
}

GBPaper::GBPaper(const QString &name, const QSizeF &size, const QRectF &pageRect, const QVariantMap &attributes)
    : m_name(name)
    , m_size(size)
    , m_pageRect(pageRect)
    , m_attributes(attributes)
{ }

// The suffix is added without a test: "na-letter" gives "na-letter-borderless", and a name that
// already ends with it would get a second one. borderlessPaperForPaper checks for that first.
QString GBPaper::borderlessPaperNameForName(const QString &name)
{
    return name + BorderlessSuffix;
}

bool GBPaper::isBorderlessPaperName(const QString &name)
{
    return name.endsWith(BorderlessSuffix);
}

QString GBPaper::humanReadableName() const
{
    return platform::localizedString(m_name);
}

QString GBPaper::description() const
{
    return QStringLiteral("%1\n{\n\tname: %2,\n\tsize: %3,\n\tpage rect: %4,\n\tattributes: %5\n}")
        .arg(GBValueText::object("GBPaper", this), m_name, GBValueText::size(m_size), GBValueText::rect(m_pageRect),
            GBValueText::value(m_attributes));
}

bool GBPaper::operator==(const GBPaper &other) const
{
    // QSizeF/QRectF equality is fuzzy; papers compare their numbers exactly.
    return m_name == other.m_name && m_size.width() == other.m_size.width() && m_size.height() == other.m_size.height()
        && m_pageRect.x() == other.m_pageRect.x() && m_pageRect.y() == other.m_pageRect.y()
        && m_pageRect.width() == other.m_pageRect.width() && m_pageRect.height() == other.m_pageRect.height()
        && m_attributes == other.m_attributes;
}

size_t GBPaper::hash() const
{
    return GBDictionaryHash(m_attributes) ^ qHash(m_name);
}

void GBPaper::encodeWithCoder(platform::KeyedArchiver &coder) const
{
    coder.encodeValue(m_name, PaperNameKey);
    GBGeometryCoding::encodeSize(coder, m_size, PaperSizeKey);
    GBGeometryCoding::encodeRect(coder, m_pageRect, PageRectKey);
    coder.encodeValue(m_attributes, PaperAttributesKey);
}

std::shared_ptr<GBPaper> GBPaper::decode(platform::KeyedUnarchiver &coder)
{
    const QVariant name = coder.decodeValue(PaperNameKey);
    const QVariant attributes = coder.decodeValue(PaperAttributesKey);
    QVariantMap map;
    if (attributes.metaType().id() == QMetaType::QVariantMap) {
        // Paper type and source lists are string lists wherever papers are made.
        map = attributes.toMap();
        // QVariant equality treats a QVariantList and a QStringList as different, so a paper whose
        // lists came back as variant lists would not equal the same paper made in code. A list
        // with a non-string item is left as it is.
        for (auto it = map.begin(); it != map.end(); ++it) {
            if (it.value().metaType().id() != QMetaType::QVariantList)
                continue;
            const QVariantList list = it.value().toList();
            if (std::all_of(list.cbegin(), list.cend(),
                    [](const QVariant &v) { return v.metaType().id() == QMetaType::QString; }))
                it.value() = it.value().toStringList();
        }
    }
    // A name of another type becomes a null string rather than a failed decode;
    // GBPaperOption::isCompatibleWithPaper turns such a paper down.
    return std::make_shared<GBPaper>(name.metaType().id() == QMetaType::QString ? name.toString() : QString(),
        GBGeometryCoding::decodeSize(coder, PaperSizeKey), GBGeometryCoding::decodeRect(coder, PageRectKey), map);
}
