/*
 * Gives the service's resources their shared behaviour: XML conversion, paths, comparison and
 * ownership of children. A class lists its fields once in visitFields(), and three visitors run
 * over that list: one writes the values, one reads them, one collects them for isEqual(). The link
 * and the version stand outside the list and are handled apart. Slots hold the children and set
 * their parent, on which entryPoint() and the namespace declaration depend. Changing the order of
 * the visited fields changes the order of the written elements.
 */
#include "GBCloudPrintObject.h"

#include "GBCloudPrintLink.h"

#include <QtCore/QVariant>

#include <cmath>
#include <typeinfo>
#include <variant>

// Takes a bare type name and adds the common prefix and suffix, so PrintJobStatus yields a type
// ending in PrintJobStatus+xml.
QString GBCloudPrint::mediaTypeOfType(const QString &type)
{
    return QStringLiteral("application/com.nq.orvio.common.") + type + QStringLiteral("+xml");
}

// The child is shared and may outlive its owner, so its parent must be cleared before the owner
// goes.
GBCloudPrintChildSlot::~GBCloudPrintChildSlot()
{
    reset(nullptr);
}

void GBCloudPrintChildSlot::reset(std::shared_ptr<GBCloudPrintObject> value)
{
    if (m_value == value)
        return;
    // A child that another owner has adopted since keeps that parent; without the test, letting go
    // of it here would cut it off from its new owner.
    if (m_value && m_value->parent() == m_owner)
        m_value->setParent(nullptr);
    m_value = std::move(value);
    if (m_value)
        m_value->setParent(m_owner);
}

std::shared_ptr<GBCloudPrintObject> GBCloudPrintLinkSlot::makeEmpty() const
{
    return std::make_shared<GBCloudPrintLink>();
}

GBCloudPrintChildListSlot::~GBCloudPrintChildListSlot()
{
    detachAll();
}

// Clears the parents but leaves the list filled; reset() replaces it right after.
void GBCloudPrintChildListSlot::detachAll()
{
    for (const auto &value : std::as_const(m_values)) {
        if (value->parent() == m_owner)
            value->setParent(nullptr);
    }
}

void GBCloudPrintChildListSlot::reset(QList<std::shared_ptr<GBCloudPrintObject>> values)
{
    // Detaching comes before adopting: a child in both the old and the new list would otherwise
    // end up without a parent.
    detachAll();
    m_values = std::move(values);
    for (const auto &value : std::as_const(m_values))
        value->setParent(m_owner);
}

namespace {

// Writes the fields into the coder's current element.
class GBCloudPrintFieldWriter final : public GBCloudPrintFieldVisitor
{
public:
    explicit GBCloudPrintFieldWriter(MPXMLCoder &coder)
        : m_coder(coder)
    { }

    void string(const QString &XMLKey, QString &value, int options) override
    {
        // Null means absent and writes nothing; an empty text that is not null still goes to the
        // coder.
        if (value.isNull())
            return;
        if (options & Attribute)
            m_coder.encodeAttribute(value, XMLKey);
        else
            m_coder.encodeString(value, XMLKey, {});
    }
    void number(const QString &XMLKey, std::optional<qint64> &value) override
    {
        // Tests for presence, not for the number itself, so 0 is written.
        if (value)
            m_coder.encodeNumber(QVariant::fromValue<qlonglong>(*value), XMLKey, {});
    }
    void flag(const QString &XMLKey, std::optional<bool> &value, const QString &yes, const QString &no) override
    {
        if (value)
            m_coder.encodeString(*value ? yes : no, XMLKey, {});
    }
    void strings(const QString &XMLKey, QStringList &values) override
    {
        m_coder.encodeArrayOfStrings(values, XMLKey, {});
    }
    void object(const QString &XMLKey, GBCloudPrintChildSlot &slot) override
    {
        if (slot.object())
            m_coder.encodeObject(slot.object(), XMLKey, {});
    }
    void objects(const QString &XMLKey, GBCloudPrintChildListSlot &slot) override
    {
        for (const auto &object : slot.objects())
            m_coder.encodeObject(object.get(), XMLKey, {});
    }

private:
    MPXMLCoder &m_coder;
};

// Reads the fields from the coder's current element, keeping the sub-resources it already holds
// wherever the answer has their elements.
class GBCloudPrintFieldReader final : public GBCloudPrintFieldVisitor
{
public:
    explicit GBCloudPrintFieldReader(MPXMLCoder &coder)
        : m_coder(coder)
    { }

    void string(const QString &XMLKey, QString &value, int options) override
    {
        if (options & NotRead)
            return;
        // A missing element keeps the current value. One without text becomes empty rather than
        // null, so the writer passes it on again instead of dropping it.
        if (const GBXMLNodePtr node = m_coder.decodeElementForKey(XMLKey))
            value = node->text().isNull() ? QStringLiteral("") : node->text();
    }
    void number(const QString &XMLKey, std::optional<qint64> &value) override
    {
        const QVariant number = m_coder.decodeNumberForKey(XMLKey);
        if (number.typeId() == QMetaType::LongLong) {
            value = number.toLongLong();
        } else if (number.typeId() == QMetaType::Double) {
            // These fields hold counts and codes: a fraction is not one of them, nor is a value
            // beyond the integer range (converting one would be undefined).
            const double real = number.toDouble();
            // The upper bound is exclusive because the largest qint64 is 2^63 - 1, while -2^63
            // itself fits. So 3.0 becomes 3, whereas 2.5, NaN and 2^63 leave the old value in
            // place.
            constexpr double limit = 9223372036854775808.0; // 2^63
            if (std::isfinite(real) && real >= -limit && real < limit && real == std::trunc(real))
                value = qint64(real);
        }
    }
    void flag(const QString &XMLKey, std::optional<bool> &value, const QString &yes, const QString &no) override
    {
        const GBXMLNodePtr node = m_coder.decodeElementForKey(XMLKey);
        if (!node)
            return;
        const QString text = node->text();
        // The match is exact. Text that is neither word unsets the flag, whereas a missing
        // element, handled above, keeps it.
        if (text == yes)
            value = true;
        else if (text == no)
            value = false;
        else
            value.reset();
    }
    void strings(const QString &XMLKey, QStringList &values) override
    {
        values = m_coder.decodeArrayOfStringsforKey(XMLKey);
    }
    void object(const QString &XMLKey, GBCloudPrintChildSlot &slot) override
    {
        // A child already held is refilled in place, so pointers to it stay good. It also stays
        // when the answer lacks its element, as the result is not looked at.
        if (slot.object()) {
            m_coder.setupObject(slot.object(), XMLKey);
            return;
        }
        // The new child is filled before it is adopted, and kept only if the coder reports
        // success.
        auto fresh = slot.makeEmpty();
        slot.reset(m_coder.setupObject(fresh.get(), XMLKey) ? fresh : nullptr);
    }
    void objects(const QString &XMLKey, GBCloudPrintChildListSlot &slot) override
    {
        // Refilling the held children keeps their identity; if that fails or there are none, a new
        // list is built.
        if (!slot.objects().isEmpty() && m_coder.setupArrayOfObjects(slot.objects(), XMLKey))
            return;
        // Every matching element has text (if only an empty one): this counts the elements.
        const qsizetype count = m_coder.decodeArrayOfStringsforKey(XMLKey).size();
        // Three matching elements give three empty children, which are then filled together. With
        // no elements, or a failed setup, the slot ends up empty and earlier children are dropped.
        QList<std::shared_ptr<GBCloudPrintObject>> fresh;
        for (qsizetype index = 0; index < count; ++index)
            fresh.append(slot.makeEmpty());
        if (!fresh.isEmpty() && !m_coder.setupArrayOfObjects(fresh, XMLKey))
            fresh.clear();
        slot.reset(std::move(fresh));
    }

private:
    MPXMLCoder &m_coder;
};

// Gathers the field values of one resource so that two resources can be compared.
class GBCloudPrintFieldCollector final : public GBCloudPrintFieldVisitor
{
public:
    using ObjectList = QList<const GBCloudPrintObject *>;
    using Value = std::variant<QString, std::optional<qint64>, std::optional<bool>, QStringList, ObjectList>;

    void string(const QString &, QString &value, int) override { values.append(value); }
    void number(const QString &, std::optional<qint64> &value) override { values.append(value); }
    void flag(const QString &, std::optional<bool> &value, const QString &, const QString &) override
    {
        values.append(value);
    }
    void strings(const QString &, QStringList &list) override { values.append(list); }
    // Wrapped in a list of one, with null for an empty slot, so that single children and lists are
    // compared by the same code.
    void object(const QString &, GBCloudPrintChildSlot &slot) override { values.append(ObjectList { slot.object() }); }
    void objects(const QString &, GBCloudPrintChildListSlot &slot) override
    {
        ObjectList list;
        for (const auto &object : slot.objects())
            list.append(object.get());
        values.append(list);
    }

    // The keys are dropped, so position alone identifies a value; this works because isEqual()
    // first makes sure that both sides are of the same class.
    QList<Value> values;
};

bool cloudPrintEqualObjects(const GBCloudPrintObject *left, const GBCloudPrintObject *right)
{
    if (!left || !right)
        return left == right;
    return left == right || left->isEqual(*right);
}

bool cloudPrintEqualObjectLists(
    const GBCloudPrintFieldCollector::ObjectList &left, const GBCloudPrintFieldCollector::ObjectList &right)
{
    if (left.size() != right.size())
        return false;
    // Order counts: [A, B] and [B, A] differ unless A equals B.
    for (qsizetype index = 0; index < left.size(); ++index) {
        if (!cloudPrintEqualObjects(left.at(index), right.at(index)))
            return false;
    }
    return true;
}

} // namespace

GBCloudPrintObject::GBCloudPrintObject() = default;
GBCloudPrintObject::~GBCloudPrintObject() = default;

QMap<QString, QString> GBCloudPrintObject::involvedNamespaces() const
{
    return { { GBCloudPrint::NamespacePrefix, GBCloudPrint::NamespaceURI } };
}

namespace {

// Path-style joining: one "/" between the parent path and the segment, and a final "/".
QString cloudPrintPathAppendingSegment(QString path, QString segment)
{
    // Both "/jobs/7" and "/jobs/7/" joined with "status" give "/jobs/7/status/". Slashes inside
    // the segment stay.
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    while (segment.startsWith(QLatin1Char('/')))
        segment.remove(0, 1);
    while (segment.endsWith(QLatin1Char('/')))
        segment.chop(1);
    return path + QLatin1Char('/') + segment + QLatin1Char('/');
}

} // namespace

// Tries the link's href, then the class path, then the parent's path with this object's component.
// The last step calls the parent's entryPoint(), so it can climb through several ancestors. Null
// means no path; a parent that returns null leaves a child with neither href nor class path
// without one too.
QString GBCloudPrintObject::entryPoint() const
{
    if (const auto held = link(); held && !held->href().isNull())
        return held->href();
    const QString classPath = classEntryPoint();
    if (!classPath.isNull())
        return classPath;
    const QString component = pathComponent();
    if (component.isNull() || !m_parent)
        return {};
    const QString parentPath = m_parent->entryPoint();
    if (parentPath.isNull())
        return {};
    return cloudPrintPathAppendingSegment(parentPath, component);
}

bool GBCloudPrintObject::isEqualResource(const GBCloudPrintObject &other) const
{
    // Compares where two resources live, not what they hold. Without a path a resource matches
    // nothing, itself included.
    const QString path = entryPoint();
    return !path.isNull() && path == other.entryPoint();
}

std::shared_ptr<GBCloudPrintLink> GBCloudPrintObject::link() const
{
    return std::static_pointer_cast<GBCloudPrintLink>(m_link.value());
}

void GBCloudPrintObject::setLink(std::shared_ptr<GBCloudPrintLink> link)
{
    m_link.reset(std::move(link));
}

// Ends the chain of inherited calls. Link and version are not listed as fields, because encoding
// and setup treat them on their own.
void GBCloudPrintObject::visitFields(GBCloudPrintFieldVisitor &visitor)
{
    Q_UNUSED(visitor);
}

// Compares contents field by field, going down into children. The link counts only where
// comparesLink() says so; version and parent are ignored. Null and empty texts are equal here, as
// QString compares them so, although the writer tells them apart.
bool GBCloudPrintObject::isEqual(const GBCloudPrintObject &other) const
{
    if (this == &other)
        return true;
    if (typeid(*this) != typeid(other))
        return false;
    if (comparesLink() && !cloudPrintEqualObjects(link().get(), other.link().get()))
        return false;
    GBCloudPrintFieldCollector mine;
    GBCloudPrintFieldCollector theirs;
    describeFields(mine);
    other.describeFields(theirs);
    if (mine.values.size() != theirs.values.size())
        return false;
    for (qsizetype index = 0; index < mine.values.size(); ++index) {
        const auto &left = mine.values.at(index);
        const auto &right = theirs.values.at(index);
        // The std::get below would throw if the two sides held different kinds of value.
        if (left.index() != right.index())
            return false;
        // Equal copies hold different child pointers, so children are followed and compared by
        // content.
        if (const auto *objects = std::get_if<GBCloudPrintFieldCollector::ObjectList>(&left)) {
            if (!cloudPrintEqualObjectLists(*objects, std::get<GBCloudPrintFieldCollector::ObjectList>(right)))
                return false;
        } else if (left != right) {
            return false;
        }
    }
    return true;
}

bool GBCloudPrintObject::encodeWithXMLCoder(MPXMLCoder &coder) const
{
    if (!m_parent) {
        // A document root, or a resource whose owner did not adopt it: it declares the namespace.
        coder.setDefaultXMLNamespace(GBCloudPrint::NamespaceURI);
        coder.setXMLNamespace(GBCloudPrint::NamespaceURI);
        const auto namespaces = involvedNamespaces();
        for (auto it = namespaces.cbegin(); it != namespaces.cend(); ++it)
            coder.encodeNamespace(it.value(), it.key());
    }
    if (const auto held = link())
        coder.encodeObject(held.get(), QStringLiteral("Link"), {});
    // A null version writes no attribute, which is how the description classes go without one.
    const QString written = version();
    if (!written.isNull())
        coder.encodeAttribute(written, QStringLiteral("version"));
    GBCloudPrintFieldWriter writer(coder);
    describeFields(writer);
    return true;
}

bool GBCloudPrintObject::setupWithXMLCoder(MPXMLCoder &coder)
{
    if (const GBXMLNodePtr node = coder.decodeElementForKey(QStringLiteral("version")))
        m_readVersion = node->text();
    // A held link is refilled in place and survives an answer without one; a new link is adopted
    // only if its setup succeeds.
    if (const auto held = link()) {
        coder.setupObject(held.get(), QStringLiteral("Link"));
    } else {
        auto fresh = std::make_shared<GBCloudPrintLink>();
        if (coder.setupObject(fresh.get(), QStringLiteral("Link")))
            setLink(fresh);
    }
    GBCloudPrintFieldReader reader(coder);
    // Missing text and flag elements keep their values, so reading into a used object merges the
    // answer into it instead of starting afresh.
    visitFields(reader);
    return true;
}

QByteArray GBCloudPrintObject::XMLData() const
{
    // Without a resource name there is no root element to write, so the result is empty.
    const QString root = resourceName();
    if (root.isEmpty())
        return {};
    MPXMLCoder coder;
    return coder.serializeRootObject(this, root);
}
