/*
 * Links a size the user picks with the concrete papers that can stand for it. The factory
 * functions and decoding all end in one creation step, which refuses an option without a name or
 * papers and makes sure that some composition is allowed. The order of the compatible names is the
 * order of preference, and the search for a paper follows it.
 */
#include "GBPaperOption.h"

#include "GBValueText.h"
#include "platform/Bundle.h"

namespace {
const QString PaperOptionNameKey = QStringLiteral("option-name");
const QString PapersKey = QStringLiteral("compatible-papers");
const QString CompositionsKey = QStringLiteral("allowed-compositions");
const QString DefaultKey = QStringLiteral("default-composition");

const bool registeredGBPaperOption = [] {
    platform::KeyedUnarchiver::registerClass<GBPaperOption>(QStringLiteral("GBPaperOption"));
    return true;
}();
} // namespace

std::optional<GBPaperOption> GBPaperOption::create(const QString &name, const QStringList &compatiblePaperNames,
    const QList<GBContentComposition> &allowedContentCompositions,
    const std::optional<GBContentComposition> &defaultComposition)
{
    if (name.isNull() || compatiblePaperNames.isEmpty())
        return std::nullopt;
    GBPaperOption option;
    option.m_name = name;
    option.m_compatiblePaperNames = compatiblePaperNames;
    option.m_allowedContentCompositions = allowedContentCompositions;
    if (option.m_allowedContentCompositions.isEmpty())
        option.m_allowedContentCompositions.append(
            *GBContentComposition::compositionWithName(GBContentComposition::FullPageComposition));
    // first() is valid because an empty list has been filled just above. A given default is taken
    // as it is, without a check against the allowed list.
    option.m_defaultContentComposition = defaultComposition.value_or(option.m_allowedContentCompositions.first());
    return option;
}

std::optional<GBPaperOption> GBPaperOption::singlePaperOptionForPaperName(const QString &name,
    const QList<GBContentComposition> &allowedContentCompositions,
    const std::optional<GBContentComposition> &defaultComposition)
{
    if (name.isNull())
        return std::nullopt;
    return create(name, { name }, allowedContentCompositions, defaultComposition);
}

// The borderless name goes first because order is preference: "iso-a4" gives "iso-a4-borderless",
// then "iso-a4".
std::optional<GBPaperOption> GBPaperOption::borderlessPaperOptionForPaperName(const QString &name,
    const QList<GBContentComposition> &allowedContentCompositions,
    const std::optional<GBContentComposition> &defaultComposition)
{
    if (name.isNull())
        return std::nullopt;
    return create(
        name, { GBPaper::borderlessPaperNameForName(name), name }, allowedContentCompositions, defaultComposition);
}

QString GBPaperOption::humanReadableName() const
{
    return platform::localizedString(m_name);
}

bool GBPaperOption::isCompatibleWithPaper(const GBPaper &paper) const
{
    // QString compares null and empty as equal, so without this test a nameless paper would match
    // an empty compatible name.
    if (paper.name().isNull())
        return false;
    return m_compatiblePaperNames.contains(paper.name());
}

std::optional<GBPaper> GBPaperOption::mostProperPaperFromTheList(const QList<GBPaper> &papers) const
{
    // The names form the outer loop so that preference beats the order of the papers. With the
    // names "iso-a4-borderless", "iso-a4" and a list holding plain A4 before borderless A4, the
    // borderless paper is returned.
    for (const QString &name : m_compatiblePaperNames)
        for (const GBPaper &paper : papers)
            if (paper.name() == name)
                return paper;
    return std::nullopt;
}

QString GBPaperOption::description() const
{
    QVariantList compositions;
    for (const GBContentComposition &composition : m_allowedContentCompositions)
        compositions.append(composition.description());
    return QStringLiteral("%1\n{\n\tname: %2,\n\tpapers: %3\n\tcompositions: %4\n}")
        .arg(GBValueText::object("GBPaperOption", this), m_name, GBValueText::value(m_compatiblePaperNames),
            GBValueText::value(compositions));
}

// Uses the two fields that operator== compares, so equal options with different compositions still
// hash alike.
size_t GBPaperOption::hash() const
{
    return qHash(m_name) ^ qHash(m_compatiblePaperNames);
}

void GBPaperOption::encodeWithCoder(platform::KeyedArchiver &coder) const
{
    coder.encodeValue(m_name, PaperOptionNameKey);
    coder.encodeValue(m_compatiblePaperNames, PapersKey);
    QList<const platform::Coding *> compositions;
    // The loop variable must be a reference: its address is kept, and has to point at the element
    // in the member list, which outlives the encoding call.
    for (const GBContentComposition &composition : m_allowedContentCompositions)
        compositions.append(&composition);
    coder.encodeObjectList(compositions, CompositionsKey);
    coder.encodeObject(&m_defaultContentComposition, DefaultKey);
}

std::shared_ptr<GBPaperOption> GBPaperOption::decode(platform::KeyedUnarchiver &coder)
{
    const QVariant name = coder.decodeValue(PaperOptionNameKey);
    const QVariant papers = coder.decodeValue(PapersKey);
    // The names are expected as a list of variants, although a string list was encoded. One item
    // that is not a string rejects the whole option.
    if (name.metaType().id() != QMetaType::QString || papers.metaType().id() != QMetaType::QVariantList)
        return nullptr;
    QStringList names;
    for (const QVariant &item : papers.toList()) {
        if (item.metaType().id() != QMetaType::QString)
            return nullptr;
        names.append(item.toString());
    }
    QList<GBContentComposition> compositions;
    for (const auto &composition : coder.decodeObjectsOfClass<GBContentComposition>(CompositionsKey))
        compositions.append(*composition);
    std::optional<GBContentComposition> defaultComposition;
    if (auto composition = coder.decodeObjectOfClass<GBContentComposition>(DefaultKey))
        defaultComposition = *composition;
    // Going through create applies its rules to archived data too: without compositions the full
    // page is allowed, and a missing default becomes the first allowed one.
    auto option = create(name.toString(), names, compositions, defaultComposition);
    return option ? std::make_shared<GBPaperOption>(*option) : nullptr;
}
