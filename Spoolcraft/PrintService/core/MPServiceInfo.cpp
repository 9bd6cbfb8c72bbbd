/*
 * Stores a map of service attributes in a keyed archive and restores it with the value types it
 * had. MPServiceInfo wraps its map in an MPAttributeDictionary, which writes each entry by type
 * and records in key lists how it was written. Geometry has no archive form of its own here, so
 * MPGeometryValue carries it as a kind and a list of numbers. Decoding reads the key lists first
 * and uses them to choose how to read each entry. The archive classes must be registered by name
 * before decoding, which a static initializer does.
 */
#include "MPServiceInfo.h"

#include "GBContentComposition.h"
#include "GBGeometryCoding.h"
#include "GBPaper.h"
#include "GBPaperOption.h"
#include "GBRange.h"

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtGui/QTransform>

#include <limits>

namespace {

// Encoding and decoding share this key; after a change to it, archives written earlier would
// decode to an empty map.
const QString ServiceAttributesKey = QStringLiteral("attributes");

// A geometric value of an attribute dictionary, archived as its kind and its numbers.
class MPGeometryValue : public platform::Coding
{
public:
    explicit MPGeometryValue(QVariant value)
        : m_value(std::move(value))
    { }

    // Compares exact types, without conversion: a QRectF is handled, while an integer QRect is
    // not, and since that is no plain value either, it would be left out of the archive.
    static bool handles(const QVariant &value)
    {
        const QMetaType type = value.metaType();
        return type == QMetaType::fromType<QRectF>() || type == QMetaType::fromType<QSizeF>()
            || type == QMetaType::fromType<QPointF>() || type == QMetaType::fromType<QTransform>()
            || type == QMetaType::fromType<GBRange>();
    }

    QVariant value() const { return m_value; }

    QString archiveClassName() const override { return QStringLiteral("MPGeometryValue"); }

    void encodeWithCoder(platform::KeyedArchiver &coder) const override
    {
        // Relies on the caller having checked handles(): for another type both the kind and the
        // numbers stay empty, and decode refuses such an object.
        const QMetaType type = m_value.metaType();
        QString kind;
        QVariantList numbers;
        if (type == QMetaType::fromType<QRectF>()) {
            const QRectF r = m_value.toRectF();
            kind = QStringLiteral("rect");
            numbers = { r.x(), r.y(), r.width(), r.height() };
        } else if (type == QMetaType::fromType<QSizeF>()) {
            const QSizeF s = m_value.toSizeF();
            kind = QStringLiteral("size");
            numbers = { s.width(), s.height() };
        } else if (type == QMetaType::fromType<QPointF>()) {
            const QPointF p = m_value.toPointF();
            kind = QStringLiteral("point");
            numbers = { p.x(), p.y() };
        } else if (type == QMetaType::fromType<QTransform>()) {
            const QTransform t = m_value.value<QTransform>();
            kind = QStringLiteral("transform");
            // Row by row, in the order the nine-argument QTransform constructor takes them, so
            // decode can pass the numbers straight through.
            numbers = { t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(), t.m33() };
        } else if (type == QMetaType::fromType<GBRange>()) {
            const GBRange range = m_value.value<GBRange>();
            kind = QStringLiteral("range");
            // Range fields are unsigned, but are archived as signed 64-bit numbers. A larger value
            // is capped at 9223372036854775807; a bare cast would make it negative, and decode
            // refuses negative numbers.
            numbers = { QVariant::fromValue<qint64>(qMin<quint64>(range.location, std::numeric_limits<qint64>::max())),
                QVariant::fromValue<qint64>(qMin<quint64>(range.length, std::numeric_limits<qint64>::max())) };
        }
        coder.encodeValue(kind, QStringLiteral("kind"));
        coder.encodeValue(numbers, QStringLiteral("numbers"));
    }

    static std::shared_ptr<MPGeometryValue> decode(platform::KeyedUnarchiver &coder)
    {
        const QString kind = coder.decodeString(QStringLiteral("kind"));
        const QVariant numbers = coder.decodeValue(QStringLiteral("numbers"));
        QVariant value;
        if (kind == QLatin1String("rect")) {
            // The count must fit the kind. When the helper yields no numbers, value stays invalid
            // and the object is refused at the end.
            if (const auto n = GBGeometryCoding::numbersFromValue(numbers, 4))
                value = QRectF((*n)[0], (*n)[1], (*n)[2], (*n)[3]);
        } else if (kind == QLatin1String("size")) {
            if (const auto n = GBGeometryCoding::numbersFromValue(numbers, 2))
                value = QSizeF((*n)[0], (*n)[1]);
        } else if (kind == QLatin1String("point")) {
            if (const auto n = GBGeometryCoding::numbersFromValue(numbers, 2))
                value = QPointF((*n)[0], (*n)[1]);
        } else if (kind == QLatin1String("transform")) {
            if (const auto n = GBGeometryCoding::numbersFromValue(numbers, 9))
                value = QVariant::fromValue(
                    QTransform((*n)[0], (*n)[1], (*n)[2], (*n)[3], (*n)[4], (*n)[5], (*n)[6], (*n)[7], (*n)[8]));
        } else if (kind == QLatin1String("range")) {
            const QVariantList list = numbers.toList();
            // Checked strictly, because a range needs whole, non-negative numbers: 5 and 10 as
            // LongLong give location 5 and length 10, while -1 or a Double such as 5.0 is refused.
            if (list.size() == 2 && list[0].metaType().id() == QMetaType::LongLong
                && list[1].metaType().id() == QMetaType::LongLong && list[0].toLongLong() >= 0
                && list[1].toLongLong() >= 0)
                value = QVariant::fromValue(GBRange { list[0].toULongLong(), list[1].toULongLong() });
        }
        // Reached with an invalid value for an unknown kind as well as for unusable numbers; null
        // tells the caller that there is no geometry.
        if (!value.isValid())
            return nullptr;
        return std::make_shared<MPGeometryValue>(value);
    }

private:
    QVariant m_value;
};

// Decides whether a value can be archived without a wrapper object. Containers are checked
// recursively and pass only when every element does, so an empty list passes, but a list holding
// one QSizeF fails as a whole and its entry is left out. An invalid QVariant fails too.
bool isPlainValue(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QDateTime:
    case QMetaType::QUrl:
    case QMetaType::QStringList: // inside a list or dictionary it comes back as a list of strings
        return true;
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        return std::all_of(list.cbegin(), list.cend(), isPlainValue);
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        // Iterating over the map yields its values; the keys are strings and need no check.
        return std::all_of(map.cbegin(), map.cend(), isPlainValue);
    }
    default:
        return false;
    }
}

// The attribute dictionary in an archive. Each value goes under "value." + its key; the lists of
// keys say how each value was written, so the same types come back.
class MPAttributeDictionary : public platform::Coding
{
public:
    explicit MPAttributeDictionary(QVariantMap attributes = {})
        : m_attributes(std::move(attributes))
    { }

    QVariantMap attributes() const { return m_attributes; }

    QString archiveClassName() const override { return QStringLiteral("MPAttributeDictionary"); }

    // Writes each entry and notes its key in the list that matches its form. For example, a QSizeF
    // under "a", a QStringList under "b" and an int under "c" give keys [a, b, c], object-keys [a]
    // and string-list-keys [b]; "c" is in no special list and is therefore read back as a plain
    // value.
    void encodeWithCoder(platform::KeyedArchiver &coder) const override
    {
        QStringList keys, objectKeys, optionListKeys, stringListKeys;
        for (auto it = m_attributes.cbegin(); it != m_attributes.cend(); ++it) {
            // The prefix keeps attribute names apart from the bookkeeping entries: an attribute
            // called "keys" is stored as "value.keys" and can't overwrite the list "keys".
            const QString key = valueKey(it.key());
            const QVariant &value = it.value();
            const QMetaType type = value.metaType();
            // Holds a copy of the value as an archivable object; declared outside the branches so
            // that it is still alive when it is encoded below.
            std::unique_ptr<platform::Coding> object;
            if (type == QMetaType::fromType<GBPaperOption>())
                object = std::make_unique<GBPaperOption>(value.value<GBPaperOption>());
            else if (type == QMetaType::fromType<GBContentComposition>())
                object = std::make_unique<GBContentComposition>(value.value<GBContentComposition>());
            else if (type == QMetaType::fromType<GBPaper>())
                object = std::make_unique<GBPaper>(value.value<GBPaper>());
            else if (MPGeometryValue::handles(value))
                object = std::make_unique<MPGeometryValue>(value);

            if (object) {
                coder.encodeObject(object.get(), key);
                objectKeys.append(it.key());
            } else if (type == QMetaType::fromType<QList<GBPaperOption>>()) {
                const QList<GBPaperOption> options = value.value<QList<GBPaperOption>>();
                QList<const platform::Coding *> list;
                // Iterates by reference because the list collects addresses: they must point to
                // the elements of options, which outlives the encoding call, and not to a loop
                // copy.
                for (const GBPaperOption &option : options)
                    list.append(&option);
                coder.encodeObjectList(list, key);
                optionListKeys.append(it.key());
            } else if (type == QMetaType::fromType<QStringList>()) {
                // Written like a plain value, but noted separately, since the archive gives back a
                // generic list that decode has to turn into a QStringList again.
                coder.encodeValue(value, key);
                stringListKeys.append(it.key());
            } else if (isPlainValue(value)) {
                coder.encodeValue(value, key);
            } else {
                continue; // a value of a kind that cannot be archived is left out
            }
            // Reached only for entries that were written, so decode doesn't look for one that was
            // skipped.
            keys.append(it.key());
        }
        // All four lists are written even when empty, because decode refuses the dictionary if one
        // of them is absent.
        coder.encodeValue(keys, QStringLiteral("keys"));
        coder.encodeValue(objectKeys, QStringLiteral("object-keys"));
        coder.encodeValue(optionListKeys, QStringLiteral("paper-option-list-keys"));
        coder.encodeValue(stringListKeys, QStringLiteral("string-list-keys"));
    }

    static std::shared_ptr<MPAttributeDictionary> decode(platform::KeyedUnarchiver &coder)
    {
        const auto keys = stringList(coder.decodeValue(QStringLiteral("keys")));
        const auto objectKeys = stringList(coder.decodeValue(QStringLiteral("object-keys")));
        const auto optionListKeys = stringList(coder.decodeValue(QStringLiteral("paper-option-list-keys")));
        const auto stringListKeys = stringList(coder.decodeValue(QStringLiteral("string-list-keys")));
        // Without all four lists the form of an entry can't be known, so the whole dictionary is
        // refused. Damage to a single entry, by contrast, costs only that entry.
        if (!keys || !objectKeys || !optionListKeys || !stringListKeys)
            return nullptr;
        QVariantMap attributes;
        for (const QString &key : *keys) {
            QVariant value;
            if (objectKeys->contains(key)) {
                const auto object = coder.decodeObject(valueKey(key));
                // The key list says only that the entry is an object; its class is found by trying
                // each cast. A null or unexpected object fails them all and leaves value invalid.
                if (auto option = std::dynamic_pointer_cast<GBPaperOption>(object))
                    value = QVariant::fromValue(*option);
                else if (auto composition = std::dynamic_pointer_cast<GBContentComposition>(object))
                    value = QVariant::fromValue(*composition);
                else if (auto paper = std::dynamic_pointer_cast<GBPaper>(object))
                    value = QVariant::fromValue(*paper);
                else if (auto geometry = std::dynamic_pointer_cast<MPGeometryValue>(object))
                    value = geometry->value();
            } else if (optionListKeys->contains(key)) {
                QList<GBPaperOption> options;
                for (const auto &option : coder.decodeObjectsOfClass<GBPaperOption>(valueKey(key)))
                    options.append(*option);
                // Even with no options decoded this is a valid QVariant, so the key is kept with
                // an empty list.
                value = QVariant::fromValue(options);
            } else if (stringListKeys->contains(key)) {
                if (auto list = stringList(coder.decodeValue(valueKey(key))))
                    value = *list;
            } else {
                value = coder.decodeValue(valueKey(key));
            }
            // An entry that could not be read is dropped here, so that no key ends up with an
            // invalid value.
            if (value.isValid())
                attributes.insert(key, value);
        }
        return std::make_shared<MPAttributeDictionary>(attributes);
    }

private:
    static QString valueKey(const QString &key) { return QStringLiteral("value.") + key; }

    // Accepts a generic list made up of strings alone: ["a", 3] is refused as a whole. An empty
    // list gives an empty QStringList, not nullopt, which lets decode tell an empty key list from
    // an absent one.
    static std::optional<QStringList> stringList(const QVariant &value)
    {
        if (value.metaType().id() != QMetaType::QVariantList)
            return std::nullopt;
        QStringList out;
        for (const QVariant &item : value.toList()) {
            if (item.metaType().id() != QMetaType::QString)
                return std::nullopt;
            out.append(item.toString());
        }
        return out;
    }

    QVariantMap m_attributes;
};

// The constant exists so that the lambda runs during static initialization. The names must equal
// what each class returns from archiveClassName(), or the unarchiver could not match archived
// objects to their classes.
const bool registeredMPServiceInfo = [] {
    platform::KeyedUnarchiver::registerClass<MPGeometryValue>(QStringLiteral("MPGeometryValue"));
    platform::KeyedUnarchiver::registerClass<MPAttributeDictionary>(QStringLiteral("MPAttributeDictionary"));
    platform::KeyedUnarchiver::registerClass<MPServiceInfo>(QStringLiteral("MPServiceInfo"));
    return true;
}();

} // namespace

MPServiceInfo::MPServiceInfo(const QVariantMap &dictionary)
{
    addEntriesFromDictionary(dictionary);
}

// Merges into the present attributes, with the new entry winning: {a: 1, b: 2} plus {b: 3} becomes
// {a: 1, b: 3}.
void MPServiceInfo::addEntriesFromDictionary(const QVariantMap &dictionary)
{
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it)
        m_attributes.insert(it.key(), it.value());
}

std::shared_ptr<MPServiceInfo> MPServiceInfo::copy() const
{
    // Later changes to either map don't show in the other. This makes a plain MPServiceInfo, so a
    // subclass must override copy() to keep its own class.
    return std::make_shared<MPServiceInfo>(m_attributes);
}

void MPServiceInfo::encodeWithCoder(platform::KeyedArchiver &coder) const
{
    const MPAttributeDictionary attributes(m_attributes);
    coder.encodeObject(&attributes, ServiceAttributesKey);
}

QVariantMap MPServiceInfo::decodeAttributes(platform::KeyedUnarchiver &coder)
{
    // An absent object or one of another class gives null, which becomes an empty map for the
    // caller.
    if (auto attributes = coder.decodeObjectOfClass<MPAttributeDictionary>(ServiceAttributesKey))
        return attributes->attributes();
    return {};
}

std::shared_ptr<MPServiceInfo> MPServiceInfo::decode(platform::KeyedUnarchiver &coder)
{
    // The result is not null even for a damaged archive; the info is then just empty, so callers
    // can't detect damage by a null check.
    auto info = std::make_shared<MPServiceInfo>();
    info->m_attributes = decodeAttributes(coder);
    return info;
}
