/*
 * Implements the IPP value syntaxes: creating them from variants with a check, writing and reading
 * their binary form, and storing them in keyed archives. Creation tests the value first and gives
 * null plus an error when it does not fit; the binary form raises IPPCodingError instead, and
 * keyed decoding reports false. A catalogue of class descriptions, found by syntax name or by tag,
 * ties the three together and is used at start-up to register the classes for keyed archives. In
 * the binary form the caller handles a value's tag and name, while the value itself handles its
 * length and content; arrays and collections also write the tags of their inner values.
 */
#include "IPPValue.h"

#include "IPPArchiver.h"
#include "IPPAttribute.h"
#include "IPPUnarchiver.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>
#include <QtCore/QTimeZone>

#include <algorithm>
#include <limits>
#include <mutex>
#include <typeinfo>

using platform::ErrorPtr;

QVariant IPPNullMarker()
{
    // A valid variant holding a null pointer, so it differs from a default QVariant, which means
    // that there is no value.
    return QVariant::fromValue(nullptr);
}

bool isIPPNullMarker(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<std::nullptr_t>();
}

namespace {

ErrorPtr raise(ErrorPtr *error, const QString &domain = IPPValueErrors::RangeDomain)
{
    return platform::setError(error, platform::makeError(domain, 0, IPPValueErrors::InvalidParameter));
}

bool isNumericVariant(const QVariant &value)
{
    // Looks at the stored type only, so the text "12" is refused. Bool is on the list, which lets
    // an integer be made from true and a boolean from 5. The range is not tested here; toInt32
    // does that when the value is written.
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isStringShorterThan(const QVariant &value, qsizetype limit)
{
    // The limit itself is excluded: 1024 allows 1023 characters. UTF-16 units are counted, not
    // encoded bytes, so the written form can be longer.
    return value.typeId() == QMetaType::QString && value.toString().size() < limit;
}

qint32 toInt32(qint64 value)
{
    // 2147483647 passes and 2147483648 raises; a plain cast would silently wrap to a negative
    // number.
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        throw IPPCodingError(IPPCodingError::Range, QStringLiteral("Value does not fit a 32-bit field: %1").arg(value));
    return qint32(value);
}

qint16 decodeValueLength(IPPUnarchiver &coder)
{
    // Every value begins with this field. It is signed, so 0x8000 and above arrive as negative
    // numbers and are refused before anyone uses them as a size.
    const qint16 length = coder.ipp_decodeInt16();
    if (length < 0)
        throw IPPCodingError(IPPCodingError::InvalidArchive,
            QStringLiteral("Unexpected length decoded - it could not be more then 65535decoded: %1").arg(length));
    return length;
}

QString variantDescription(const QVariant &value)
{
    // Besides descriptions, this text feeds IPPValueImpl::hash(), so two variants that compare
    // equal have to print alike. Dates are therefore given in UTC, whatever zone they carry. Lists
    // and maps call the function again for their items.
    if (isIPPNullMarker(value))
        return QStringLiteral("<null>");
    switch (value.typeId()) {
    case QMetaType::QUrl:
        return value.toUrl().toString();
    case QMetaType::QDateTime:
        return value.toDateTime().toUTC().toString(Qt::ISODate);
    case QMetaType::QSizeF:
        return QStringLiteral("{%1, %2}").arg(value.toSizeF().width()).arg(value.toSizeF().height());
    case QMetaType::QVariantList: {
        QStringList parts;
        for (const QVariant &item : value.toList())
            parts << variantDescription(item);
        return QStringLiteral("(%1)").arg(parts.join(QStringLiteral(", ")));
    }
    case QMetaType::QVariantMap: {
        QStringList parts;
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            parts << QStringLiteral("\"%1\" = \"%2\";").arg(it.key(), variantDescription(it.value()));
        return QStringLiteral("{%1}").arg(parts.join(QLatin1Char(' ')));
    }
    default:
        break;
    }
    // IPPRange is a custom type without a built-in type id, so it cannot be a case of the switch.
    if (value.metaType() == QMetaType::fromType<IPPRange>()) {
        const IPPRange range = value.value<IPPRange>();
        return QStringLiteral("{%1, %2}").arg(range.location).arg(range.length);
    }
    return value.toString();
}

template <class C> std::shared_ptr<IPPValue> makeOne(const QVariant &value)
{
    // Numbers are stored as 64-bit integers whatever type came in, the type the decoders store
    // too, so a created and a decoded 5 compare equal. This branch has to come before the general
    // one, which would keep the original type.
    if constexpr (std::is_base_of_v<IPPNumberValue, C>)
        return std::make_shared<C>(QVariant(value.toLongLong()));
    else if constexpr (std::is_same_v<C, IPPMap>)
        return std::make_shared<C>(value.value<IPPValueMap>());
    else if constexpr (std::is_same_v<C, IPPResolutionValue>)
        return std::make_shared<C>(value.toSizeF(), false);
    else if constexpr (std::is_constructible_v<C, QVariant>)
        return std::make_shared<C>(value);
    else
        return std::make_shared<C>();
}

template <class C> IPPValueClass classOf()
{
    IPPValueClass cls;
    // Collects the static parts of a class into one description, so that code which knows only a
    // tag or a name can create and check values. The check is the one-argument form, which refuses
    // a bare value for the two with-language classes.
    cls.tag = C::kIPPTag;
    cls.syntaxName = C::staticSyntaxName();
    cls.make = [] { return std::make_shared<C>(); };
    cls.checkValue = [](const QVariant &value) { return C::_checkValue(value); };
    cls.makeWithValue = [](const QVariant &value) { return makeOne<C>(value); };
    return cls;
}

const IPPValueClass &defaultClass()
{
    static const IPPValueClass cls = [] {
        IPPValueClass c;
        c.tag = IPPValue::kIPPTag;
        c.syntaxName = IPPValue::staticSyntaxName();
        c.make = [] { return std::make_shared<IPPValue>(); };
        c.checkValue = [](const QVariant &) { return false; };
        c.makeWithValue = [](const QVariant &) { return std::make_shared<IPPValue>(); };
        return c;
    }();
    return cls;
}

} // namespace

IPPValuePtr IPPValueClass::_ippValue(const QVariant &value, ErrorPtr *error) const
{
    // An empty checkValue, as in a description that was never filled in, counts as a refusal, so
    // makeWithValue is not reached.
    if (!checkValue || !checkValue(value)) {
        raise(error);
        return nullptr;
    }
    return makeWithValue(value);
}

// ---- IPPValue ----

IPPValue::~IPPValue() = default;

const QMap<QString, IPPValueClass> &IPPValue::IPPClassesCatalog()
{
    // Built on first use and constant afterwards; classForIPPTag keeps pointers into it, so
    // entries must not move. IPPArray is left out because it has no syntax of its own and takes
    // tag and name from its values.
    static const QMap<QString, IPPValueClass> catalog = [] {
        QMap<QString, IPPValueClass> map;
        const QList<IPPValueClass> classes = { defaultClass(), classOf<IPPUnsupported>(), classOf<IPPUnknown>(),
            classOf<IPPNoValue>(), classOf<IPPNotSettable>(), classOf<IPPAdminDefine>(), classOf<IPPInteger>(),
            classOf<IPPBoolean>(), classOf<IPPEnum>(), classOf<IPPOctetString>(), classOf<IPPDateTime>(),
            classOf<IPPResolutionValue>(), classOf<IPPRangeOfInteger>(), classOf<IPPMap>(),
            classOf<IPPTextWithLanguage>(), classOf<IPPNameWithLanguage>(), classOf<IPPText>(), classOf<IPPName>(),
            classOf<IPPKeyword>(), classOf<IPPUri>(), classOf<IPPUriScheme>(), classOf<IPPCharset>(),
            classOf<IPPNaturalLanguage>(), classOf<IPPMimeMediaType>() };
        for (const IPPValueClass &cls : classes)
            map.insert(cls.syntaxName, cls);
        return map;
    }();
    return catalog;
}

const IPPValueClass *IPPValue::classForSyntaxName(const QString &name)
{
    const auto &catalog = IPPClassesCatalog();
    const auto it = catalog.constFind(name);
    // An unknown name gives a null pointer that the caller has to test, whereas classForIPPTag
    // falls back to the default class.
    return it == catalog.constEnd() ? nullptr : &it.value();
}

const IPPValueClass &IPPValue::classForIPPTag(int tag)
{
    static const QHash<int, const IPPValueClass *> byTag = [] {
        QHash<int, const IPPValueClass *> map;
        for (const IPPValueClass &cls : IPPClassesCatalog())
            map.insert(cls.tag, &cls);
        return map;
    }();
    // A reader must get past values it does not know, so an unlisted tag gives the default class
    // instead of failing.
    return *byTag.value(tag, &defaultClass());
}

QString IPPValue::description() const
{
    return QStringLiteral("'%1' of %2").arg(variantDescription(objectValue()), syntaxName());
}

bool IPPValue::isEqual(const IPPValue &other) const
{
    // Compares only the dynamic type. Overrides call this first, because their static_cast of the
    // other value is valid only once the types are known to match.
    return typeid(*this) == typeid(other);
}

size_t IPPValue::hash() const
{
    return qHash(syntaxName());
}

void IPPValue::encodeIPP(IPPArchiver &coder) const
{
    // Out-of-band values say everything through their tag, so a zero length is all that follows.
    coder.ipp_encodeInt16(0);
}

void IPPValue::decodeIPP(IPPUnarchiver &coder)
{
    // The content is dropped, but its bytes have to be consumed, or the next tag would be read
    // from the middle of this value.
    const qint16 length = decodeValueLength(coder);
    if (length > 0)
        coder.readData(length);
}

IPPValuePtr IPPValue::octetString(const QString &value, ErrorPtr *error)
{
    return IPPOctetString::_ippValue(value, error);
}

IPPValuePtr IPPValue::textWithoutLanguage(const QString &value, ErrorPtr *error)
{
    return IPPText::_ippValue(value, error);
}

IPPValuePtr IPPValue::nameWithoutLanguage(const QString &value, ErrorPtr *error)
{
    return IPPName::_ippValue(value, error);
}

IPPValuePtr IPPValue::text(const QString &value, const QString &language, ErrorPtr *error)
{
    // Needs the two-argument check; the one-argument form of the with-language classes refuses
    // everything.
    return IPPTextWithLanguage::_ippValue(value, language, error);
}

IPPValuePtr IPPValue::name(const QString &value, const QString &language, ErrorPtr *error)
{
    return IPPNameWithLanguage::_ippValue(value, language, error);
}

IPPValuePtr IPPValue::keyword(const QString &value, ErrorPtr *error)
{
    return IPPKeyword::_ippValue(value, error);
}

IPPValuePtr IPPValue::URI(const QUrl &value, ErrorPtr *error)
{
    return IPPUri::_ippValue(value, error);
}

IPPValuePtr IPPValue::URIScheme(const QString &value, ErrorPtr *error)
{
    return IPPUriScheme::_ippValue(value, error);
}

IPPValuePtr IPPValue::MIMEMediaType(const QString &value, ErrorPtr *error)
{
    return IPPMimeMediaType::_ippValue(value, error);
}

IPPValuePtr IPPValue::charset(const QString &value, ErrorPtr *error)
{
    return IPPCharset::_ippValue(value, error);
}

IPPValuePtr IPPValue::naturalLanguage(const QString &value, ErrorPtr *error)
{
    return IPPNaturalLanguage::_ippValue(value, error);
}

IPPValuePtr IPPValue::integer(qint64 value, ErrorPtr *error)
{
    // The number may be any 64-bit value at this point; one that does not fit 32 bits raises only
    // when the message is written.
    return IPPInteger::_ippValue(value, error);
}

IPPValuePtr IPPValue::enumeration(qint64 value, ErrorPtr *error)
{
    return IPPEnum::_ippValue(value, error);
}

IPPValuePtr IPPValue::boolean(bool value, ErrorPtr *error)
{
    return IPPBoolean::_ippValue(value, error);
}

IPPValuePtr IPPValue::rangeOfInteger(const IPPRange &value, ErrorPtr *error)
{
    // A custom type has to be wrapped explicitly, and the check of the class looks for exactly
    // this type.
    return IPPRangeOfInteger::_ippValue(QVariant::fromValue(value), error);
}

IPPValuePtr IPPValue::resolution(const QSizeF &value, bool inches, ErrorPtr *error)
{
    return IPPResolutionValue::_ippValue(value, inches, error);
}

IPPValuePtr IPPValue::dateTime(const QDateTime &value, ErrorPtr *error)
{
    return IPPDateTime::_ippValue(value, error);
}

IPPValuePtr IPPValue::array(const QList<IPPValuePtr> &values, ErrorPtr *error)
{
    return IPPArray::_ippValue(values, error);
}

IPPValuePtr IPPValue::array(const QVariantList &values, const QString &syntaxName, ErrorPtr *error)
{
    const IPPValueClass *cls = classForSyntaxName(syntaxName);
    if (!cls)
        return nullptr;
    // setWithValues returns an empty list for a failure as well as for empty input, so the local
    // error is what tells the two apart. Empty input goes on to IPPArray::_ippValue, which refuses
    // it.
    ErrorPtr failure;
    const QList<IPPValuePtr> list = IPPArray::setWithValues(values, *cls, &failure);
    if (failure) {
        platform::setError(error, failure);
        return nullptr;
    }
    return IPPArray::_ippValue(list, error);
}

IPPValuePtr IPPValue::arrayOfKeywords(const QStringList &values, ErrorPtr *error)
{
    QVariantList list;
    for (const QString &value : values)
        list << value;
    // One keyword of 256 characters or more makes the whole call fail; there is no partial array.
    return array(list, IPPKeyword::staticSyntaxName(), error);
}

IPPValuePtr IPPValue::dictionaryWithDictionary(const IPPValueMap &members, ErrorPtr *error)
{
    return IPPMap::_ippValue(QVariant::fromValue(members), error);
}

IPPValuePtr IPPValue::dictionaryWithObjectsAndKeys(const QList<QPair<IPPValuePtr, QString>> &pairs, ErrorPtr *error)
{
    IPPValueMap members;
    for (const auto &[value, name] : pairs) {
        // The first pair without a value or name ends the list, and the pairs after it are
        // ignored: with a null value in the second of three pairs, only the first is kept. If a
        // name occurs twice, the later value wins.
        if (!value || name.isNull())
            break;
        members.insert(name, value);
    }
    return dictionaryWithDictionary(members, error);
}

platform::StringEncoding IPPValue::_encodingFromLanguage(const QString &language)
{
    const QStringList parts = language.split(QLatin1Char('.'));
    // A language may name its charset after a dot: "en.iso-8859-1" selects that encoding. "en", a
    // text with two dots or an unknown charset falls back to UTF-8.
    if (parts.size() == 2) {
        const auto encoding = platform::StringEncoding::fromIANACharsetName(parts.at(1));
        if (encoding.isValid())
            return encoding;
    }
    return platform::StringEncoding::utf8();
}

// ---- checks and creation of the syntax classes ----

#define IPP_DEFINE_CREATION(Name, Check)                                                                               \
    bool Name::_checkValue(const QVariant &value)                                                                      \
    {                                                                                                                  \
        return (void)value, (Check);                                                                                   \
    }                                                                                                                  \
    IPPValuePtr Name::_ippValue(const QVariant &value, ErrorPtr *error)                                                \
    {                                                                                                                  \
        if (!_checkValue(value)) {                                                                                     \
            raise(error);                                                                                              \
            return nullptr;                                                                                            \
        }                                                                                                              \
        return makeOne<Name>(value);                                                                                   \
    }

// Each line gives a class its check and the creation built on it. The classes with a check of
// false cannot be made from a bare value: the out-of-band kinds carry none, and the two
// with-language classes need a language as well. For those the value is not looked at, which is
// why the macro casts it to void. The string limits are exclusive, so a name may have 255
// characters.
IPP_DEFINE_CREATION(IPPUnsupported, false)
IPP_DEFINE_CREATION(IPPUnknown, false)
IPP_DEFINE_CREATION(IPPNoValue, false)
IPP_DEFINE_CREATION(IPPNotSettable, false)
IPP_DEFINE_CREATION(IPPAdminDefine, false)
IPP_DEFINE_CREATION(IPPInteger, isNumericVariant(value))
IPP_DEFINE_CREATION(IPPBoolean, isNumericVariant(value))
IPP_DEFINE_CREATION(IPPEnum, isNumericVariant(value))
IPP_DEFINE_CREATION(IPPOctetString, isStringShorterThan(value, 1024))
IPP_DEFINE_CREATION(IPPDateTime, value.typeId() == QMetaType::QDateTime && value.toDateTime().isValid())
IPP_DEFINE_CREATION(IPPResolutionValue, value.typeId() == QMetaType::QSizeF || value.typeId() == QMetaType::QSize)
IPP_DEFINE_CREATION(IPPRangeOfInteger, value.metaType() == QMetaType::fromType<IPPRange>())
IPP_DEFINE_CREATION(IPPMap, value.metaType() == QMetaType::fromType<IPPValueMap>())
IPP_DEFINE_CREATION(IPPTextWithLanguage, false)
IPP_DEFINE_CREATION(IPPNameWithLanguage, false)
IPP_DEFINE_CREATION(IPPText, isStringShorterThan(value, 1024))
IPP_DEFINE_CREATION(IPPName, isStringShorterThan(value, 256))
IPP_DEFINE_CREATION(IPPKeyword, isStringShorterThan(value, 256))
IPP_DEFINE_CREATION(
    IPPUri, value.typeId() == QMetaType::QUrl && value.toUrl().isValid() && value.toUrl().toString().size() < 1024)
IPP_DEFINE_CREATION(IPPUriScheme, isStringShorterThan(value, 64))
IPP_DEFINE_CREATION(IPPCharset, isStringShorterThan(value, 64))
IPP_DEFINE_CREATION(IPPNaturalLanguage, isStringShorterThan(value, 64))
IPP_DEFINE_CREATION(IPPMimeMediaType, isStringShorterThan(value, 256))

bool IPPTextWithLanguage::_checkValue(const QVariant &value, const QString &language)
{
    // The language must be given but may be empty; only a null string or 64 characters and more
    // are refused. The text has the same limit as IPPText.
    return isStringShorterThan(value, 1024) && !language.isNull() && language.size() < 64;
}

IPPValuePtr IPPTextWithLanguage::_ippValue(const QVariant &value, const QString &language, ErrorPtr *error)
{
    if (!_checkValue(value, language)) {
        // Reports the invalid-argument domain, where the one-argument creations report the range
        // domain; the resolution creation with a unit does the same.
        raise(error, IPPValueErrors::InvalidArgumentDomain);
        return nullptr;
    }
    return std::make_shared<IPPTextWithLanguage>(value, language);
}

bool IPPNameWithLanguage::_checkValue(const QVariant &value, const QString &language)
{
    // Names are limited to 255 characters, as in IPPName, while the language rule is that of the
    // text class.
    return isStringShorterThan(value, 256) && !language.isNull() && language.size() < 64;
}

IPPValuePtr IPPNameWithLanguage::_ippValue(const QVariant &value, const QString &language, ErrorPtr *error)
{
    if (!_checkValue(value, language)) {
        raise(error, IPPValueErrors::InvalidArgumentDomain);
        return nullptr;
    }
    return std::make_shared<IPPNameWithLanguage>(value, language);
}

IPPValuePtr IPPResolutionValue::_ippValue(const QVariant &value, bool inches, ErrorPtr *error)
{
    if (!_checkValue(value)) {
        raise(error, IPPValueErrors::InvalidArgumentDomain);
        return nullptr;
    }
    return std::make_shared<IPPResolutionValue>(value.toSizeF(), inches);
}

// ---- IPPValueImpl ----

bool IPPValueImpl::isEqual(const IPPValue &other) const
{
    // The type test has to stand on the left: && stops there when the types differ, so the cast is
    // not carried out on a foreign object.
    return IPPValue::isEqual(other) && static_cast<const IPPValueImpl &>(other).m_value == m_value;
}

size_t IPPValueImpl::hash() const
{
    // QVariant as such has no hash here, so its printed form is hashed instead.
    return qHash(variantDescription(m_value));
}

// ---- strings ----

int IPPStringValue::intValue() const
{
    // The leading decimal integer, after blanks and an optional sign; 0 when there is none.
    const QString text = m_value.toString();
    // "  -12abc" gives -12: blanks are passed over, the sign is noted, and the digits end at the
    // first other character.
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 number = 0;
    for (; i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i) {
        number = number * 10 + (text.at(i).unicode() - '0');
        // Tested after each digit, so the 64-bit number cannot overflow however long the text is.
        // "-2147483648" also lands here, with 2147483648 above the limit, and gets the minimum,
        // which is its exact value.
        if (number > std::numeric_limits<qint32>::max())
            return negative ? std::numeric_limits<qint32>::min() : std::numeric_limits<qint32>::max();
    }
    return int(negative ? -number : number);
}

void IPPStringValue::encodeIPP(IPPArchiver &coder) const
{
    coder.ipp_encodeASCIIString(stringValue());
}

void IPPStringValue::decodeIPP(IPPUnarchiver &coder)
{
    const QString text = coder.ipp_decodeASCIIString();
    // Empty or undecodable text leaves the value without content and not as an empty string, so
    // the two reasons cannot be told apart afterwards.
    m_value = text.isNull() ? QVariant() : QVariant(text);
}

void IPPStringInNaturalLanguage::encodeIPP(IPPArchiver &coder) const
{
    coder.ipp_encodeNaturalLanguageString(stringValue());
}

void IPPStringInNaturalLanguage::decodeIPP(IPPUnarchiver &coder)
{
    // Unlike the ASCII strings, this holds an empty string when nothing could be read, because the
    // decoder turns null into empty.
    m_value = coder.ipp_decodeNaturalLanguageString();
}

void IPPOctetString::encodeIPP(IPPArchiver &coder) const
{
    coder.ipp_encodeOctetString(stringValue());
}

void IPPOctetString::decodeIPP(IPPUnarchiver &coder)
{
    const QString text = coder.ipp_decodeOctetString();
    // Octet strings are read as UTF-8, and bytes that are not valid UTF-8 leave the value without
    // content.
    m_value = text.isNull() ? QVariant() : QVariant(text);
}

void IPPUri::encodeIPP(IPPArchiver &coder) const
{
    // A value that was unreadable on arrival holds no URL, so an empty string is written in its
    // place.
    coder.ipp_encodeASCIIString(m_value.isValid() ? stringValue() : QString());
}

void IPPUri::decodeIPP(IPPUnarchiver &coder)
{
    const QString text = coder.ipp_decodeASCIIString();
    const QUrl url(text, QUrl::StrictMode);
    // An address that strict parsing refuses leaves an empty value instead of raising, so the rest
    // of the message can still be read.
    m_value = (!text.isEmpty() && url.isValid()) ? QVariant(url) : QVariant();
}

bool IPPStringValueWithLanguage::isEqual(const IPPValue &other) const
{
    return IPPValueImpl::isEqual(other)
        && static_cast<const IPPStringValueWithLanguage &>(other).m_language == m_language;
}

size_t IPPStringValueWithLanguage::hash() const
{
    // Uses both parts that isEqual compares, so equal values get equal hashes and the same text in
    // two languages usually does not.
    return qHash(m_value.toString()) ^ qHash(m_language);
}

void IPPStringValueWithLanguage::encodeIPP(IPPArchiver &coder) const
{
    // The value-length counts both length fields and both parts as written.
    const QByteArray language = IPPArchiver::stringBytes(m_language, coder.naturalLanguageEncoding());
    // The two parts may use different encodings: the language is written in that of the message,
    // the text in the one its language names, with UTF-8 as the fallback. Lengths have to be taken
    // from the encoded bytes for that reason.
    const QByteArray text = IPPArchiver::stringBytes(stringValue(), _encodingFromLanguage(m_language));
    IPPArchiver::checkLength(language.size());
    IPPArchiver::checkLength(text.size());
    // "en" with "Hello" gives 2 + 2 + 5 + 2 = 11. All three sizes are checked before the first
    // write, so one that is too large leaves no half-written value.
    const qsizetype total = language.size() + 2 + text.size() + 2;
    IPPArchiver::checkLength(total);
    coder.ipp_encodeInt16(qint16(total));
    coder.encodeBytes(language);
    coder.encodeBytes(text);
}

void IPPStringValueWithLanguage::decodeIPP(IPPUnarchiver &coder)
{
    const qint16 length = decodeValueLength(coder);
    if (length <= 0) {
        m_value = QVariant();
        m_language = QString();
        return;
    }
    // The language has to be read first, both because it comes first in the stream and because it
    // decides how the text is decoded.
    const QString language = coder.ipp_decodeNaturalLanguageString();
    m_language = language;
    const QString text = coder.ipp_decodeStringUsingEncoding(_encodingFromLanguage(language));
    // An empty text stays a valid string, which keeps it apart from the zero-length value above
    // that holds nothing.
    m_value = text.isNull() ? QString(QLatin1String("")) : text;
}

// ---- numbers ----

void IPPNumberValue::encodeIPP(IPPArchiver &coder) const
{
    // Converted before anything is written, so a number out of range raises without leaving a
    // length field behind.
    const qint32 number = toInt32(m_value.toLongLong());
    coder.ipp_encodeInt16(4);
    coder.ipp_encodeInt32(number);
}

void IPPNumberValue::decodeIPP(IPPUnarchiver &coder)
{
    // A number with another length is refused outright, since reading four bytes regardless would
    // lose the position in the stream.
    if (decodeValueLength(coder) != 4)
        throw IPPCodingError(IPPCodingError::Range, QStringLiteral("Invalid length read for number IPP value"));
    m_value = qint64(coder.ipp_decodeInt32());
}

void IPPBoolean::encodeIPP(IPPArchiver &coder) const
{
    // A boolean takes one byte, not the four of the other numbers, so it cannot use the inherited
    // coding.
    coder.ipp_encodeInt16(1);
    coder.ipp_encodeByte(m_value.toLongLong() != 0 ? 1 : 0);
}

void IPPBoolean::decodeIPP(IPPUnarchiver &coder)
{
    if (decodeValueLength(coder) != 1)
        throw IPPCodingError(IPPCodingError::Range, QStringLiteral("Invalid length read for bool IPP value"));
    // Any non-zero byte is true. It is stored as a 64-bit 1, so it compares equal to a boolean
    // created from true.
    m_value = qint64(coder.ipp_decodeByte() != 0 ? 1 : 0);
}

// ---- dateTime ----

int IPPDateTime::intValue() const
{
    const qint64 seconds = m_value.toDateTime().toSecsSinceEpoch();
    // Dates whose seconds do not fit 32 bits are held at the nearest limit; a later one gives
    // 2147483647 and does not wrap to a negative number.
    return int(std::clamp<qint64>(seconds, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

bool IPPDateTime::isEqual(const IPPValue &other) const
{
    // Compares points in time by whole seconds, so the time zone and milliseconds do not count.
    // The binary form keeps no finer time, and a value should still equal itself after a round
    // trip.
    return IPPValue::isEqual(other)
        && other.dateTimeValue().toSecsSinceEpoch() == m_value.toDateTime().toSecsSinceEpoch();
}

void IPPDateTime::encodeIPP(IPPArchiver &coder) const
{
    // A value that was unreadable when it arrived holds no point in time: writing one would
    // put a made-up date on the wire.
    if (!m_value.toDateTime().isValid())
        throw IPPCodingError(IPPCodingError::Range, QStringLiteral("An unreadable IPP dateTime cannot be written"));
    // Whole seconds in 64 bits, broken down in UTC; the year field holds 0..65535.
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(m_value.toDateTime().toSecsSinceEpoch(), QTimeZone::utc());
    const QDate date = utc.date();
    const QTime time = utc.time();
    if (!utc.isValid() || date.year() < 0 || date.year() > 0xFFFF)
        throw IPPCodingError(IPPCodingError::Range, QStringLiteral("Date cannot be written as an IPP dateTime"));
    coder.ipp_encodeInt16(11);
    // The high byte goes first: 2024 is 0x07E8, written as 0x07 and 0xE8.
    coder.ipp_encodeByte(qint8(date.year() >> 8));
    coder.ipp_encodeByte(qint8(date.year() & 0xFF));
    coder.ipp_encodeByte(qint8(date.month()));
    coder.ipp_encodeByte(qint8(date.day()));
    coder.ipp_encodeByte(qint8(time.hour()));
    coder.ipp_encodeByte(qint8(time.minute()));
    coder.ipp_encodeByte(qint8(time.second()));
    // The time was taken from whole seconds in UTC, so the tenths are 0 and the offset that
    // follows is plus 0 hours 0 minutes.
    coder.ipp_encodeByte(0);
    coder.ipp_encodeByte('+');
    coder.ipp_encodeByte(0);
    coder.ipp_encodeByte(0);
}

void IPPDateTime::decodeIPP(IPPUnarchiver &coder)
{
    if (decodeValueLength(coder) != 11)
        throw IPPCodingError(IPPCodingError::Range, QStringLiteral("Invalid length read for IPP dateTime value"));
    // The view points into the decoder's shared buffer, so nothing else may be read until the
    // eleven bytes are used.
    const QByteArrayView bytes = coder.readData(11);
    // The detour over quint8 keeps bytes from 0x80 up positive; otherwise the low byte 0xE8 of
    // 2024 would spoil the year.
    const auto byte = [&bytes](int i) { return int(quint8(bytes.at(i))); };
    const int year = byte(0) << 8 | byte(1);
    const int month = byte(2), day = byte(3), hour = byte(4), minutes = byte(5), seconds = byte(6);
    const char direction = char(byte(8));
    const int offsetHours = byte(9), offsetMinutes = byte(10);
    const QDate date(year, month, day);
    // Seconds may be 60 for a leap second; offsets reach at most 14 hours. A value that is no
    // point in time holds nothing; the rest of the message stays readable.
    if (!date.isValid() || hour > 23 || minutes > 59 || seconds > 60 || (direction != '+' && direction != '-')
        || offsetHours > 14 || offsetMinutes > 59) {
        m_value = QVariant();
        return;
    }
    // The seconds are added to the number because QTime refuses 60. A leap second at 23:59:60 so
    // becomes 00:00:00 of the next day.
    qint64 since1970 = QDateTime(date, QTime(hour, minutes), QTimeZone::utc()).toSecsSinceEpoch() + seconds;
    const qint64 offset = offsetHours * 3600 + offsetMinutes * 60;
    // The offset tells how far local time is ahead of UTC, so a plus is subtracted: 12:00 at
    // +02:00 has an offset of 7200 seconds and becomes 10:00 UTC.
    since1970 += direction == '-' ? offset : -offset;
    m_value = QDateTime::fromSecsSinceEpoch(since1970, QTimeZone::utc());
}

// ---- resolution and range ----

QString IPPResolutionValue::stringValue() const
{
    const QSizeF size = m_value.toSizeF();
    return QStringLiteral("{%1, %2}").arg(size.width()).arg(size.height());
}

bool IPPResolutionValue::isEqual(const IPPValue &other) const
{
    // The same numbers with another unit are a different resolution, so the unit is compared as
    // well.
    return IPPValueImpl::isEqual(other)
        && static_cast<const IPPResolutionValue &>(other).m_unitsAreInches == m_unitsAreInches;
}

void IPPResolutionValue::encodeIPP(IPPArchiver &coder) const
{
    const QSizeF size = m_value.toSizeF();
    // Both numbers are converted before the first write, so a range error leaves nothing half
    // written. Fractions are cut off, since the fields hold whole numbers.
    const qint32 crossFeed = toInt32(qint64(size.width()));
    const qint32 feed = toInt32(qint64(size.height()));
    coder.ipp_encodeInt16(9);
    coder.ipp_encodeInt32(crossFeed);
    coder.ipp_encodeInt32(feed);
    coder.ipp_encodeByte(m_unitsAreInches ? 3 : 4);
}

void IPPResolutionValue::decodeIPP(IPPUnarchiver &coder)
{
    if (decodeValueLength(coder) != 9)
        throw IPPCodingError(IPPCodingError::Range, QStringLiteral("Invalid length read for IPP resolution value"));
    const qint32 crossFeed = coder.ipp_decodeInt32();
    const qint32 feed = coder.ipp_decodeInt32();
    // 3 stands for inches, as in the encoder; any other unit byte reads as not inches and is
    // written again as 4.
    m_unitsAreInches = coder.ipp_decodeByte() == 3;
    m_value = QSizeF(crossFeed, feed);
}

QString IPPRangeOfInteger::stringValue() const
{
    const IPPRange range = rangeValue();
    return QStringLiteral("{%1, %2}").arg(range.location).arg(range.length);
}

void IPPRangeOfInteger::encodeIPP(IPPArchiver &coder) const
{
    const IPPRange range = rangeValue();
    const qint32 lower = toInt32(range.location);
    // A range is held as start and count but written as two inclusive bounds, hence the minus one:
    // {5, 3} is written as 5 and 7.
    const qint32 upper = toInt32(range.location + range.length - 1);
    coder.ipp_encodeInt16(8);
    coder.ipp_encodeInt32(lower);
    coder.ipp_encodeInt32(upper);
}

void IPPRangeOfInteger::decodeIPP(IPPUnarchiver &coder)
{
    if (decodeValueLength(coder) != 8)
        throw IPPCodingError(IPPCodingError::Range, QStringLiteral("Invalid length read for IPP range value"));
    // Held in 64 bits because the count can exceed 32: bounds of -2147483648 and 2147483647 give a
    // count of 4294967296.
    const qint64 lower = coder.ipp_decodeInt32();
    const qint64 upper = coder.ipp_decodeInt32();
    m_value = QVariant::fromValue(IPPRange { lower, upper - lower + 1 });
}

// ---- collections ----

QVariant IPPMap::objectValue() const
{
    QVariantMap map;
    for (auto it = m_members.begin(); it != m_members.end(); ++it) {
        if (!it.value())
            continue;
        const QVariant raw = it.value()->rawValue();
        // Members without content are left out, so the map can have fewer entries than the
        // collection.
        if (raw.isValid())
            map.insert(it.key(), raw);
    }
    return map;
}

QString IPPMap::stringValue() const
{
    return variantDescription(objectValue());
}

QString IPPMap::description() const
{
    QStringList parts;
    for (auto it = m_members.begin(); it != m_members.end(); ++it)
        parts << QStringLiteral("\"%1\" = \"%2\";").arg(it.key(), it.value() ? it.value()->description() : QString());
    return QStringLiteral("{%1} of collection").arg(parts.join(QLatin1Char(' ')));
}

bool IPPMap::isEqual(const IPPValue &other) const
{
    if (!IPPValue::isEqual(other))
        return false;
    const IPPValueMap &theirs = static_cast<const IPPMap &>(other).m_members;
    if (theirs.size() != m_members.size())
        return false;
    for (auto it = m_members.begin(); it != m_members.end(); ++it) {
        const IPPValuePtr their = theirs.value(it.key());
        // Any missing value makes the collections unequal. With the sizes known to be equal,
        // finding each name on the other side is enough; no second pass the other way is needed.
        if (!their || !it.value() || !it.value()->isEqual(*their))
            return false;
    }
    return true;
}

size_t IPPMap::hash() const
{
    // Only the member names count, so collections that differ just in their values share a hash
    // and are told apart by isEqual.
    return qHash(QStringList(m_members.keys()).join(QLatin1Char(',')));
}

void IPPMap::encodeIPP(IPPArchiver &coder) const
{
    // The opening tag was written by the caller; its value is empty, and the members follow as
    // separate items.
    coder.ipp_encodeInt16(0);
    for (auto it = m_members.begin(); it != m_members.end(); ++it) {
        if (!it.value())
            continue;
        // A member takes two items. The first has tag 0x4A, an empty name field and the member's
        // name as its value; the second has the tag of the member's value, again an empty name
        // field, and the value. For "copies" that is 0x4A, 0, 6, "copies", then tag, 0, value.
        coder.ipp_encodeByte(0x4A);
        coder.ipp_encodeInt16(0);
        coder.ipp_encodeASCIIString(it.key());
        const QList<IPPValuePtr> values = it.value()->arrayValue();
        // An array writes its first value without a tag and gives each further one its own. The
        // tag needed here is therefore the first value's, whereas IPPArray::tag() reports the last
        // one's.
        coder.ipp_encodeByte(qint8(values.isEmpty() ? it.value()->tag() : values.first()->tag()));
        coder.ipp_encodeInt16(0);
        it.value()->encodeIPP(coder);
    }
    // The end item has a tag and two zero lengths, one for the name and one for the value; the
    // decoder reads both.
    coder.ipp_encodeByte(0x37);
    coder.ipp_encodeInt16(0);
    coder.ipp_encodeInt16(0);
}

void IPPMap::decodeIPP(IPPUnarchiver &coder)
{
    // Counts the nesting before reading on, since a member that is itself a collection comes back
    // into this method through decodeIPPAttribute.
    coder.enterCollection();
    decodeValueLength(coder);
    IPPValueMap members;
    QString memberName;
    bool haveMember = false;
    IPPValuePtr pending;
    QList<IPPValuePtr> further;
    // Stores the member read so far. One value is kept as it is; several become an array. It runs
    // when the next member begins and once more after the end tag, because only then is it certain
    // that no further value follows. A repeated name replaces the earlier member.
    const auto closeMember = [&] {
        if (!haveMember)
            return;
        if (!further.isEmpty()) {
            members.insert(memberName, std::make_shared<IPPArray>(further));
            further.clear();
        } else if (pending) {
            members.insert(memberName, pending);
        }
        pending.reset();
    };
    for (;;) {
        const int tag = coder.decodeIPPTag();
        if (tag == 0x37)
            break;
        if (tag == 0x4A) {
            closeMember();
            // The member's name travels as the value of this item, so its own name field has to be
            // empty.
            if (coder.ipp_decodeInt16() != 0)
                throw IPPCodingError(IPPCodingError::Range, IPPValueErrors::InvalidParameter);
            memberName = coder.ipp_decodeASCIIString();
            haveMember = true;
            // Reads the tag of the member's value; decodeIPPAttribute relies on it being the
            // current one to choose the class.
            coder.decodeIPPTag();
            pending = coder.decodeIPPAttribute()->value();
            continue;
        }
        // A second value turns the member into a list, and the first one is moved over before it
        // to keep the order: after a, then b, the list holds a, b.
        if (pending) {
            further.append(pending);
            pending.reset();
        }
        if (const IPPValuePtr value = coder.decodeIPPAttribute()->value())
            further.append(value);
    }
    // The end item's name length, followed below by its value length; any value bytes are skipped
    // so that the stream stands at the next tag.
    decodeValueLength(coder);
    const qint16 length = decodeValueLength(coder);
    if (length > 0)
        coder.readData(length);
    closeMember();
    // Taken over only when the end tag was reached, so an exception on the way leaves the earlier
    // members untouched.
    m_members = members;
    coder.leaveCollection();
}

// ---- arrays ----

bool IPPArray::_checkValue(const QList<IPPValuePtr> &values)
{
    // The binary form has no way to write an empty set of values, so one is refused here instead
    // of failing at encoding.
    if (values.isEmpty())
        return false;
    for (const IPPValuePtr &value : values)
        if (!value)
            return false;
    return true;
}

IPPValuePtr IPPArray::_ippValue(const QList<IPPValuePtr> &values, ErrorPtr *error)
{
    if (!_checkValue(values)) {
        raise(error);
        return nullptr;
    }
    return std::make_shared<IPPArray>(values);
}

QList<IPPValuePtr> IPPArray::setWithValues(const QVariantList &values, const IPPValueClass &cls, ErrorPtr *error)
{
    QList<IPPValuePtr> list;
    for (const QVariant &value : values) {
        IPPValuePtr one = cls._ippValue(value, error);
        // All or nothing: the first value that does not fit ends the call with an empty list, and
        // the error says that it was a failure.
        if (!one)
            return {};
        list << one;
    }
    return list;
}

int IPPArray::tag() const
{
    // With mixed syntaxes this is the tag of the last value, and syntaxName() follows the same
    // rule, so the two agree. An empty array reports those of the plain value.
    return m_values.isEmpty() ? IPPValue::kIPPTag : m_values.last()->tag();
}

QString IPPArray::syntaxName() const
{
    return m_values.isEmpty() ? IPPValue::staticSyntaxName() : m_values.last()->syntaxName();
}

QVariant IPPArray::objectValue() const
{
    QVariantList list;
    for (const IPPValuePtr &value : m_values)
        list << value->rawValue();
    return list;
}

QString IPPArray::description() const
{
    QStringList parts;
    for (const IPPValuePtr &value : m_values)
        parts << variantDescription(value->objectValue());
    return QStringLiteral("(%1) of %2").arg(parts.join(QStringLiteral(", ")), syntaxName());
}

bool IPPArray::isEqual(const IPPValue &other) const
{
    if (!IPPValue::isEqual(other))
        return false;
    const QList<IPPValuePtr> &theirs = static_cast<const IPPArray &>(other).m_values;
    if (theirs.size() != m_values.size())
        return false;
    // Order counts, so 1, 2 and 2, 1 are different arrays.
    for (qsizetype i = 0; i < m_values.size(); ++i)
        if (!m_values.at(i)->isEqual(*theirs.at(i)))
            return false;
    return true;
}

size_t IPPArray::hash() const
{
    size_t h = 0;
    // XOR ignores the order, which isEqual does not; equal arrays still get equal hashes, as is
    // required.
    for (const IPPValuePtr &value : m_values)
        h ^= value->hash();
    return h;
}

void IPPArray::encodeIPP(IPPArchiver &coder) const
{
    // Each further value carries its own tag, so an attribute may mix syntaxes (integer and
    // rangeOfInteger, say) and every value stays readable.
    if (m_values.isEmpty())
        throw IPPCodingError(IPPCodingError::InvalidArgument, IPPValueErrors::InvalidParameter);
    // The first value's tag and the attribute's name are already written by the caller, so only
    // its length and content follow.
    m_values.first()->encodeIPP(coder);
    for (qsizetype i = 1; i < m_values.size(); ++i) {
        coder.ipp_encodeByte(qint8(m_values.at(i)->tag()));
        // The empty name is what marks a further value; decodeIPPGroups appends items without a
        // name to the attribute before them.
        coder.ipp_encodeInt16(0);
        m_values.at(i)->encodeIPP(coder);
    }
}

// ---- keyed form ----

std::shared_ptr<IPPValue> IPPValue::decodeValueObject(platform::KeyedUnarchiver &coder, const IPPValueClass &cls)
{
    std::shared_ptr<IPPValue> value = cls.make();
    // The object is made empty and fills itself; when its content is refused it is dropped, and
    // the caller gets null.
    return value->decodeKeyed(coder) ? value : nullptr;
}

bool IPPValueImpl::decodeKeyed(platform::KeyedUnarchiver &coder)
{
    const QString key = QStringLiteral("value");
    // A missing entry is no failure: a value that was unreadable on arrival has no content and
    // comes back the same way.
    if (!coder.containsValue(key)) {
        m_value = QVariant();
        return true;
    }
    const int t = tag();
    if (t == IPPUri::kIPPTag)
        m_value = coder.decodeURL(key);
    else if (t == IPPDateTime::kIPPTag)
        m_value = coder.decodeDate(key);
    else if (t >= IPPInteger::kIPPTag && t <= IPPEnum::kIPPTag)
        m_value = coder.decodeInteger(key);
    else
        m_value = coder.decodeString(key);
    const IPPValueClass &cls = classForIPPTag(t);
    // An archive may hold anything, so the value passes the same check as a newly created one; a
    // keyword of 300 characters is refused, for example.
    return cls.checkValue && cls.checkValue(m_value);
}

void IPPStringValueWithLanguage::encodeWithCoder(platform::KeyedArchiver &coder) const
{
    coder.encodeValue(m_value, QStringLiteral("value"));
    coder.encodeValue(m_language, QStringLiteral("language"));
}

bool IPPStringValueWithLanguage::decodeKeyed(platform::KeyedUnarchiver &coder)
{
    m_value = coder.containsValue(QStringLiteral("value")) ? QVariant(coder.decodeString(QStringLiteral("value")))
                                                           : QVariant();
    m_language = coder.decodeString(QStringLiteral("language"));
    // Without a text there is nothing to check, and the language alone does not make the value
    // unusable.
    if (!m_value.isValid())
        return true;
    // The two classes share this code but not the limit, so the tag decides between 1024 and 256.
    return tag() == IPPTextWithLanguage::kIPPTag ? IPPTextWithLanguage::_checkValue(m_value, m_language)
                                                 : IPPNameWithLanguage::_checkValue(m_value, m_language);
}

void IPPResolutionValue::encodeWithCoder(platform::KeyedArchiver &coder) const
{
    const QSizeF size = m_value.toSizeF();
    // Each number has a key of its own instead of the common "value", which is why decodeKeyed is
    // overridden to match.
    coder.encodeInteger(qint32(size.width()), QStringLiteral("res-horizontal"));
    coder.encodeInteger(qint32(size.height()), QStringLiteral("res-vertical"));
    coder.encodeBool(m_unitsAreInches, QStringLiteral("unitsAreInches"));
}

bool IPPResolutionValue::decodeKeyed(platform::KeyedUnarchiver &coder)
{
    m_value = QSizeF(qint32(coder.decodeInteger(QStringLiteral("res-horizontal"))),
        qint32(coder.decodeInteger(QStringLiteral("res-vertical"))));
    m_unitsAreInches = coder.decodeBool(QStringLiteral("unitsAreInches"));
    return true;
}

void IPPRangeOfInteger::encodeWithCoder(platform::KeyedArchiver &coder) const
{
    const IPPRange range = rangeValue();
    // Stores start and count, not the two bounds of the binary form: {5, 3} is kept as 5 and 3
    // here and sent as 5 and 7 there.
    coder.encodeInteger(qint32(range.location), QStringLiteral("range-location"));
    coder.encodeInteger(qint32(range.length), QStringLiteral("range-length"));
}

bool IPPRangeOfInteger::decodeKeyed(platform::KeyedUnarchiver &coder)
{
    m_value = QVariant::fromValue(IPPRange { qint32(coder.decodeInteger(QStringLiteral("range-location"))),
        qint32(coder.decodeInteger(QStringLiteral("range-length"))) });
    return true;
}

void IPPMap::encodeWithCoder(platform::KeyedArchiver &coder) const
{
    // Keeps the values alive while the plain pointers taken from them below are handed to the
    // archiver.
    QList<std::shared_ptr<const IPPValue>> values;
    QStringList names;
    for (auto it = m_members.begin(); it != m_members.end(); ++it) {
        if (!it.value())
            continue;
        // Names and values go into two lists matched by position, so both skip the same missing
        // members.
        names << it.key();
        values << it.value();
    }
    QList<const platform::Coding *> objects;
    for (const auto &value : values)
        objects << value.get();
    coder.encodeObjectList(objects, QStringLiteral("value"));
    coder.encodeValue(names, QStringLiteral("member-names"));
}

bool IPPMap::decodeKeyed(platform::KeyedUnarchiver &coder)
{
    const QStringList names = coder.decodeValue(QStringLiteral("member-names")).toStringList();
    const QList<std::shared_ptr<IPPValue>> values = coder.decodeObjectsOfClass<IPPValue>(QStringLiteral("value"));
    // With different lengths the names could no longer be matched to their values, so the whole
    // collection is refused.
    if (names.size() != values.size())
        return false;
    m_members.clear();
    for (qsizetype i = 0; i < names.size(); ++i)
        m_members.insert(names.at(i), values.at(i));
    return true;
}

void IPPArray::encodeWithCoder(platform::KeyedArchiver &coder) const
{
    QList<const platform::Coding *> objects;
    for (const IPPValuePtr &value : m_values)
        objects << value.get();
    coder.encodeObjectList(objects, QStringLiteral("value"));
}

bool IPPArray::decodeKeyed(platform::KeyedUnarchiver &coder)
{
    // Emptied first, so decoding into an array that is already filled does not append to it.
    m_values.clear();
    for (const auto &value : coder.decodeObjectsOfClass<IPPValue>(QStringLiteral("value")))
        m_values << value;
    // Applies the rule of _checkValue that an array has at least one value.
    return !m_values.isEmpty();
}

namespace {
// Every value kind can be read back from a keyed archive.
const bool keyedValueClassesRegistered = [] {
    // Runs while the program starts; the constant exists only for that effect. The catalogue is
    // built on its first use, so it is ready here regardless of the order in which other globals
    // are set up.
    for (const IPPValueClass &cls : IPPValue::IPPClassesCatalog()) {
        // An empty object is made just to ask for its archive name, which is virtual and cannot be
        // read from the description.
        const QString name = cls.make()->archiveClassName();
        platform::KeyedUnarchiver::registerClass(
            name, [cls](platform::KeyedUnarchiver &coder) -> std::shared_ptr<platform::Coding> {
                return IPPValue::decodeValueObject(coder, cls);
            });
    }
    // Arrays are not in the catalogue and so need their own entry, without which a stored list of
    // values could not be read back.
    platform::KeyedUnarchiver::registerClass(
        QStringLiteral("IPPArray"), [](platform::KeyedUnarchiver &coder) -> std::shared_ptr<platform::Coding> {
            auto array = std::make_shared<IPPArray>();
            return array->decodeKeyed(coder) ? array : nullptr;
        });
    return true;
}();
} // namespace
