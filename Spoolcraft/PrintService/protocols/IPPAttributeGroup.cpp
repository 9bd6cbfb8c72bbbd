/*
 * Keeps lists of IPP attributes under a delimiter tag, finds them by name pattern, and turns a tag
 * or an archived class name back into the right kind of group. A tag leads through
 * classForIPPTag() to the kind's make function; an archive leads there through the callbacks
 * registered at load. Lookups, comparison and description use the virtual attributes(), so they
 * see an operation group in sorted order, while insertion and archiving work on the stored list. A
 * new kind needs an entry in the catalog, in the archive name table and in the registered tag
 * list.
 */
#include "IPPAttributeGroup.h"
#include "IPPListSupport.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>

#include <algorithm>

namespace {

template <class G> IPPGroupClass groupClassOf()
{
    // Uses the type's static members, so no group has to be built to learn its tag or name.
    return { G::kIPPTag, G::IPPCodeName(), [] { return std::make_shared<G>(); } };
}

const IPPGroupClass &unsupportedClass()
{
    static const IPPGroupClass cls = groupClassOf<IPPAttributeGroup>();
    return cls;
}

} // namespace

IPPAttributeGroup::~IPPAttributeGroup() = default;

IPPAttributeGroupPtr IPPAttributeGroup::operationGroup()
{
    return std::make_shared<IPPOperationGroup>();
}

IPPAttributeGroupPtr IPPAttributeGroup::jobGroup()
{
    return std::make_shared<IPPJobGroup>();
}

IPPAttributeGroupPtr IPPAttributeGroup::printerGroup()
{
    return std::make_shared<IPPPrinterGroup>();
}

IPPAttributeGroupPtr IPPAttributeGroup::subscriptionGroup()
{
    return std::make_shared<IPPSubscriptionGroup>();
}

IPPAttributeGroupPtr IPPAttributeGroup::notificationEventGroup()
{
    return std::make_shared<IPPNotificationEventGroup>();
}

const QMap<QString, IPPGroupClass> &IPPAttributeGroup::IPPGroupsCatalog()
{
    static const QMap<QString, IPPGroupClass> catalog = [] {
        QMap<QString, IPPGroupClass> map;
        for (const IPPGroupClass &cls :
            { groupClassOf<IPPOperationGroup>(), groupClassOf<IPPJobGroup>(), groupClassOf<IPPPrinterGroup>(),
                unsupportedClass(), groupClassOf<IPPSubscriptionGroup>(), groupClassOf<IPPNotificationEventGroup>() })
            map.insert(cls.codeName, cls);
        return map;
    }();
    return catalog;
}

const IPPGroupClass &IPPAttributeGroup::classForIPPTag(int tag)
{
    // Tags differ between kinds, so the map's name order does not affect the result. An unclaimed
    // tag such as 9 gives the base kind, whose groups report tag 5; the 9 is not kept.
    for (const IPPGroupClass &cls : IPPGroupsCatalog())
        if (cls.tag == tag)
            return cls;
    return unsupportedClass();
}

QList<IPPAttributePtr> IPPAttributeGroup::attributesForName(const QString &pattern) const
{
    QList<IPPAttributePtr> found;
    for (const IPPAttributePtr &attribute : attributes())
        if (IPPNameMatchesPattern(pattern, attribute->name()))
            found << attribute;
    return found;
}

IPPAttributePtr IPPAttributeGroup::attributeForName(const QString &pattern) const
{
    for (const IPPAttributePtr &attribute : attributes())
        if (IPPNameMatchesPattern(pattern, attribute->name()))
            return attribute;
    return nullptr;
}

QVariant IPPAttributeGroup::attributeValueForKey(const QString &pattern) const
{
    // No match and a match without a value both give an invalid variant; later matches are not
    // tried.
    const IPPAttributePtr attribute = attributeForName(pattern);
    if (!attribute || !attribute->value())
        return {};
    return attribute->value()->objectValue();
}

QVariant IPPAttributeGroup::attributeValuesArrayForKey(const QString &pattern) const
{
    const QVariant value = attributeValueForKey(pattern);
    // A list passes unchanged, so it is not nested: 3 becomes [3], and [3, 4] stays [3, 4].
    if (!value.isValid() || value.typeId() == QMetaType::QVariantList)
        return value;
    return QVariantList { value };
}

std::optional<QVariantMap> IPPAttributeGroup::namedValues() const
{
    if (m_attributes.isEmpty())
        return std::nullopt;
    QVariantMap map;
    for (const IPPAttributePtr &attribute : attributes()) {
        // QMap::insert() replaces an existing entry, so without this skip the last of two equal
        // names would win.
        if (map.contains(attribute->name()))
            continue;
        QVariant value = attribute->value() ? attribute->value()->objectValue() : QVariant();
        map.insert(attribute->name(), value.isValid() ? value : IPPNullMarker());
    }
    return map;
}

void IPPAttributeGroup::addAttribute(const IPPAttributePtr &attribute)
{
    // Null pointers are dropped here and in insertAttribute(), because the lookups dereference the
    // entries unchecked.
    if (attribute)
        m_attributes.append(attribute);
}

// The index counts in the stored list, not in an operation group's sorted one. An index equal to
// the size appends; one outside that range changes nothing.
void IPPAttributeGroup::insertAttribute(const IPPAttributePtr &attribute, qsizetype index)
{
    if (!attribute || index < 0 || index > m_attributes.size())
        return;
    m_attributes.insert(index, attribute);
}

void IPPAttributeGroup::addAttributesFromArray(const QList<IPPAttributePtr> &attributes)
{
    for (const IPPAttributePtr &attribute : attributes)
        addAttribute(attribute);
}

void IPPAttributeGroup::addNamedValues(const QMap<QString, IPPValuePtr> &namedValues)
{
    // QMap iterates by key, so the attributes are added in name order, after those already there.
    for (auto it = namedValues.begin(); it != namedValues.end(); ++it)
        addAttribute(IPPAttribute::attributeWithValue(it.value(), it.key()));
}

// The base kind skips the tag test, so the order of the operands matters: an unsupported group can
// equal a job group with equal attributes, while the job group, asked the same, answers false on
// tags 2 and 5.
bool IPPAttributeGroup::isEqual(const IPPAttributeGroup &other) const
{
    // The other is of this kind or a subclass of it.
    if (other.tag() != tag() && tag() != kIPPTag)
        return false;
    return IPPListSupport::elementsEqual(attributes(), other.attributes());
}

size_t IPPAttributeGroup::hash() const
{
    // The tag is left out because isEqual() can accept groups of different tags as equal.
    return IPPListSupport::combinedHash(attributes());
}

QString IPPAttributeGroup::description() const
{
    QStringList parts;
    for (const IPPAttributePtr &attribute : attributes())
        parts << attribute->description();
    return QStringLiteral("%1 = (%2)").arg(name(), parts.join(QStringLiteral(", ")));
}

QList<IPPAttributePtr> IPPOperationGroup::attributes() const
{
    // A copy is sorted, so the stored order stays. The sort must be stable to keep insertion order
    // within a rank: ranks 5, 0, 5 come out as second, first, third.
    QList<IPPAttributePtr> sorted = mutableAttributes();
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const IPPAttributePtr &a, const IPPAttributePtr &b) { return a->_attributeOrder() < b->_attributeOrder(); });
    return sorted;
}

QString IPPAttributeGroup::archiveClassName() const
{
    // Keyed by the virtual tag(), so the subclasses need no override. Tag 5 is not listed and
    // takes the default name.
    static const QHash<int, QString> names = { { IPPOperationGroup::kIPPTag, QStringLiteral("IPPOperationGroup") },
        { IPPJobGroup::kIPPTag, QStringLiteral("IPPJobGroup") },
        { IPPPrinterGroup::kIPPTag, QStringLiteral("IPPPrinterGroup") },
        { IPPSubscriptionGroup::kIPPTag, QStringLiteral("IPPSubscriptionGroup") },
        { IPPNotificationEventGroup::kIPPTag, QStringLiteral("IPPNotificationEventGroup") } };
    return names.value(tag(), QStringLiteral("IPPAttributeGroup"));
}

void IPPAttributeGroup::encodeWithCoder(platform::KeyedArchiver &coder) const
{
    coder.encodeObjects(m_attributes, QStringLiteral("attributes"));
}

namespace {
const bool keyedGroupsRegistered = [] {
    for (int tag : { 1, 2, 4, 5, 6, 7 }) {
        const IPPGroupClass cls = IPPAttributeGroup::classForIPPTag(tag);
        // A throwaway group supplies the name, so the name registered is the one archiving writes.
        platform::KeyedUnarchiver::registerClass(cls.make()->archiveClassName(),
            [cls](platform::KeyedUnarchiver &coder) -> std::shared_ptr<platform::Coding> {
                IPPAttributeGroupPtr group = cls.make();
                // Goes through addAttribute(), so null entries are dropped here too.
                group->addAttributesFromArray(coder.decodeObjectsOfClass<IPPAttribute>(QStringLiteral("attributes")));
                return group;
            });
    }
    return true;
}();
} // namespace
