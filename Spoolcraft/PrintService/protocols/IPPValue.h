/*
 * Models the values an IPP attribute can hold, one class per syntax, with a binary form for the
 * wire and a keyed form for archives. Callers make values through the static creators on the base
 * class, which put the plain value through the target class's check and give back a shared pointer
 * to a const object, or null with an error. Decoding goes the other way: a class record, found by
 * tag or syntax name, makes an empty instance, and decodeIPP or decodeKeyed fills it before it is
 * shared. Classes in the middle of the tree hold the storage and coding common to strings, numbers
 * and null markers, and a macro gives each concrete syntax its tag, names, check and copy.
 */
#pragma once

#include "platform/Error.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/StringEncoding.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QMetaType>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QVariant>

#include <functional>
#include <memory>

// Forward declarations are enough because the coders appear below only as references, and IPPValue
// must be known before the pointer alias that follows.
class IPPArchiver;
class IPPUnarchiver;
class IPPValue;

// Values are never changed once made, so sharing one is the same as copying it.
using IPPValuePtr = std::shared_ptr<const IPPValue>;

// A rangeOfInteger as held: the lower bound and the count of integers up to the upper bound.
struct IPPRange
{
    // Start and count are held in place of two bounds, so code that needs the upper bound has to
    // work it out from both fields. At 64 bits, even the count of the whole signed 32-bit range,
    // 4294967296, fits.
    qint64 location = 0;
    qint64 length = 0;
    // Both fields count, so two ranges of length 0 at different locations are not equal.
    friend bool operator==(const IPPRange &a, const IPPRange &b)
    {
        return a.location == b.location && a.length == b.length;
    }
};
// Lets a range travel inside a QVariant, which IPPRangeOfInteger relies on to keep one in m_value.
// The macro needs the complete type and has to stand outside any namespace.
Q_DECLARE_METATYPE(IPPRange)

// Member name to value: the plain value a collection is made from.
using IPPValueMap = QMap<QString, IPPValuePtr>;

// The null marker: the plain value of the out-of-band kinds.
QVariant IPPNullMarker();
// The out-of-band kinds hand out the marker as their plain value, so code that reads plain values
// asks here before it takes one for text or a number.
bool isIPPNullMarker(const QVariant &value);

// Error texts raised when a value does not pass its syntax's check.
namespace IPPValueErrors {
// An inline variable is one object for the whole program, however many source files include the
// header.
inline const QString RangeDomain = QStringLiteral("NSRangeException");
inline const QString InvalidArgumentDomain = QStringLiteral("NSInvalidArgumentException");
inline const QString InvalidParameter = QStringLiteral("Invalid parameter");
} // namespace IPPValueErrors

// What a syntax class answers for itself: its tag, its name, a way to make an empty instance for
// the decoder, and its creation check.
struct IPPValueClass
{
    // The same number as IPPValue::kIPPTag, so a record that nobody filled in stands for the
    // default syntax.
    int tag = 0x11;
    QString syntaxName;
    // Gives a non-const object, since the decoder still has to fill it; it becomes an unchangeable
    // value only once it is shared as IPPValuePtr.
    std::function<std::shared_ptr<IPPValue>()> make;
    // Sees the plain value alone. A second part, such as a language or a resolution unit, goes
    // through the overloads that those classes declare for themselves.
    std::function<bool(const QVariant &)> checkValue;
    std::function<std::shared_ptr<IPPValue>(const QVariant &)> makeWithValue;

    // `_ippValue:`: a new value of the class holding the plain value, or nothing (and a range error
    // "Invalid parameter") when the value does not pass the check.
    IPPValuePtr _ippValue(const QVariant &value, platform::ErrorPtr *error = nullptr) const;
};

// One IPP attribute value. The base class is also the "default" syntax and the value of every tag
// that no class claims; it holds nothing.
class IPPValue : public platform::Coding
{
public:
    IPPValue() = default;
    ~IPPValue() override;

    // Keyed form: the raw value under "value" (see the kinds for their own keys). Reading checks
    // the value as creation does; a value that does not fit reads as absent.
    QString archiveClassName() const override { return QStringLiteral("IPPValue"); }
    // Writes no key because the base holds nothing, and decodeKeyed below matches it by reading
    // none and reporting success. A subclass with state has to override both.
    void encodeWithCoder(platform::KeyedArchiver &coder) const override { (void)coder; }
    // Returning false tells the reader that the keyed data did not fit. It changes the object in
    // place, so it may run only on a fresh instance that nobody else shares yet.
    virtual bool decodeKeyed(platform::KeyedUnarchiver &coder) { return (void)coder, true; }
    static std::shared_ptr<IPPValue> decodeValueObject(platform::KeyedUnarchiver &coder, const IPPValueClass &cls);

    // Classes made with the macro hide this constant and the static name with their own.
    // IPPValue::kIPPTag is therefore 0x11 whatever the object is; ask tag() for the tag of an
    // object at hand.
    static constexpr int kIPPTag = 0x11;
    static QString staticSyntaxName() { return QStringLiteral("default"); }

    // The catalog of the 24 syntax classes by syntax name.
    static const QMap<QString, IPPValueClass> &IPPClassesCatalog();
    // Returns a pointer, so an unknown name can be told from a known one. The lookup by tag
    // returns a reference instead and has to fall back to a class.
    static const IPPValueClass *classForSyntaxName(const QString &name);
    // The class of a tag; the default class when no class claims it.
    static const IPPValueClass &classForIPPTag(int tag);

    virtual int tag() const { return kIPPTag; }
    virtual QString syntaxName() const { return staticSyntaxName(); }

    // The accessors from here on have a neutral answer in the base class, so a caller may ask any
    // value for any form without a cast. Subclasses override just the forms they can give.
    virtual QVariant rawValue() const { return {}; }
    // Agrees with rawValue in each class declared here, and IPPMap and IPPArray route one through
    // the other. A class that overrides one must keep the other in step.
    virtual QVariant objectValue() const { return {}; }
    virtual QString stringValue() const { return {}; }
    // The answer -1 means "no number" here, but an integer attribute can hold -1 too. Look at
    // tag() where the difference matters.
    virtual int intValue() const { return -1; }
    virtual bool boolValue() const { return false; }
    virtual IPPRange rangeValue() const { return {}; }
    virtual QSizeF resolutionValue() const { return {}; }
    virtual QDateTime dateTimeValue() const { return {}; }
    // An empty list marks a single value, because an array made through its check has at least one
    // element.
    virtual QList<IPPValuePtr> arrayValue() const { return {}; }
    // An empty map comes from a value that is no collection, but also from a collection without
    // members; tag() tells the two apart.
    virtual QMap<QString, IPPValuePtr> dictionaryRepresentationValue() const { return {}; }
    virtual QString description() const;

    virtual bool isEqual(const IPPValue &other) const;
    // Has to agree with isEqual: values that compare equal must hash alike, or a lookup by hash
    // misses one of them.
    virtual size_t hash() const;
    // Each subclass with its own state needs its own override, since this one would cut the object
    // down to a bare IPPValue. Copies of arrays and collections are shallow: the elements are
    // shared pointers, which is fine as long as values stay unchanged.
    virtual std::shared_ptr<IPPValue> copy() const { return std::make_shared<IPPValue>(*this); }

    // Binary form. Encoding throws IPPCodingError for a value that does not fit its field;
    // decoding reads the value-length and bytes that follow the tag and name.
    virtual void encodeIPP(IPPArchiver &coder) const;
    // Not const, unlike encodeIPP: it overwrites the object it is called on, so it belongs to the
    // time before the value is shared.
    virtual void decodeIPP(IPPUnarchiver &coder);

    // Creation, each through the target class's check: nothing and an error when it fails.
    static IPPValuePtr octetString(const QString &value, platform::ErrorPtr *error = nullptr);
    static IPPValuePtr textWithoutLanguage(const QString &value, platform::ErrorPtr *error = nullptr);
    static IPPValuePtr nameWithoutLanguage(const QString &value, platform::ErrorPtr *error = nullptr);
    static IPPValuePtr text(const QString &value, const QString &language, platform::ErrorPtr *error = nullptr);
    static IPPValuePtr name(const QString &value, const QString &language, platform::ErrorPtr *error = nullptr);
    static IPPValuePtr keyword(const QString &value, platform::ErrorPtr *error = nullptr);
    // Takes a QUrl rather than text, so that the held value stays a URL, which IPPUri later writes
    // out in encoded form.
    static IPPValuePtr URI(const QUrl &value, platform::ErrorPtr *error = nullptr);
    static IPPValuePtr URIScheme(const QString &value, platform::ErrorPtr *error = nullptr);
    static IPPValuePtr MIMEMediaType(const QString &value, platform::ErrorPtr *error = nullptr);
    static IPPValuePtr charset(const QString &value, platform::ErrorPtr *error = nullptr);
    static IPPValuePtr naturalLanguage(const QString &value, platform::ErrorPtr *error = nullptr);
    // Wider than the signed 32-bit field of an IPP integer, so that 3000000000 reaches the check
    // as it is and does not arrive wrapped to -1294967296.
    static IPPValuePtr integer(qint64 value, platform::ErrorPtr *error = nullptr);
    static IPPValuePtr enumeration(qint64 value, platform::ErrorPtr *error = nullptr);
    static IPPValuePtr boolean(bool value, platform::ErrorPtr *error = nullptr);
    static IPPValuePtr rangeOfInteger(const IPPRange &value, platform::ErrorPtr *error = nullptr);
    // The size holds the resolution in both directions, and the flag says whether it counts dots
    // per inch or per centimetre. The numbers mean nothing without it: 300 by 300 per inch is far
    // coarser than 300 by 300 per centimetre.
    static IPPValuePtr resolution(const QSizeF &value, bool inches, platform::ErrorPtr *error = nullptr);
    static IPPValuePtr dateTime(const QDateTime &value, platform::ErrorPtr *error = nullptr);
    static IPPValuePtr array(const QList<IPPValuePtr> &values, platform::ErrorPtr *error = nullptr);
    // Nothing, and no error, for an unknown syntax name.
    static IPPValuePtr array(
        const QVariantList &values, const QString &syntaxName, platform::ErrorPtr *error = nullptr);
    static IPPValuePtr arrayOfKeywords(const QStringList &values, platform::ErrorPtr *error = nullptr);
    static IPPValuePtr dictionaryWithDictionary(
        const QMap<QString, IPPValuePtr> &members, platform::ErrorPtr *error = nullptr);
    // Pairs of value and member name; the list ends at the first absent value or name.
    static IPPValuePtr dictionaryWithObjectsAndKeys(
        const QList<QPair<IPPValuePtr, QString>> &pairs, platform::ErrorPtr *error = nullptr);

    // These four shorthands pass no error pointer, so a null result is the sole sign that the
    // check failed.
    static IPPValuePtr booleanWithBool(bool value) { return boolean(value); }
    static IPPValuePtr integerWithInt(int value) { return integer(value); }
    static IPPValuePtr integerWithInteger(qint64 value) { return integer(value); }
    static IPPValuePtr enumerationWithInt(int value) { return enumeration(value); }

    // The text encoding a language tag names after a "." (an IANA charset name), else UTF-8.
    static platform::StringEncoding _encodingFromLanguage(const QString &language);
};

// The out-of-band kinds: their raw and plain value is the null marker.
class IPPNullValue : public IPPValue
{
public:
    // These kinds carry their whole meaning in the tag. They add no member and inherit the empty
    // keyed form, the text and the binary coding of the base class, so only the plain value
    // differs.
    QVariant rawValue() const override { return IPPNullMarker(); }
    QVariant objectValue() const override { return IPPNullMarker(); }
};

// A value that holds a plain value.
class IPPValueImpl : public IPPValue
{
public:
    IPPValueImpl() = default;
    // Does no check of its own. Values from outside should come through _ippValue or the static
    // creators, which run the check first.
    explicit IPPValueImpl(QVariant value)
        : m_value(std::move(value))
    { }
    QVariant rawValue() const override { return m_value; }
    QVariant objectValue() const override { return m_value; }
    bool isEqual(const IPPValue &other) const override;
    size_t hash() const override;
    void encodeWithCoder(platform::KeyedArchiver &coder) const override
    {
        // The key must stay the one that decodeKeyed reads. Kinds with more state than m_value,
        // such as a language or a unit, override both methods, because state that only one of them
        // knows would be lost on the way.
        coder.encodeValue(m_value, QStringLiteral("value"));
    }
    bool decodeKeyed(platform::KeyedUnarchiver &coder) override;

protected:
    // Each subclass expects its own type in here: text, a number, QUrl, QDateTime, QSizeF or
    // IPPRange. The constructors of IPPMap and IPPArray leave it empty, as those classes keep
    // their contents in a member of their own.
    QVariant m_value;
};

class IPPStringValue : public IPPValueImpl
{
public:
    using IPPValueImpl::IPPValueImpl;
    QString stringValue() const override { return m_value.toString(); }
    int intValue() const override;
    // Goes through the virtual intValue(), so a subclass that changes the number changes this
    // answer too. IPPUri overrides both for that reason: its -1 is not 0 and would read as true
    // here.
    bool boolValue() const override { return intValue() != 0; }
    void encodeIPP(IPPArchiver &coder) const override;
    void decodeIPP(IPPUnarchiver &coder) override;
};

// A string written in the coder's natural-language encoding.
class IPPStringInNaturalLanguage : public IPPStringValue
{
public:
    using IPPStringValue::IPPStringValue;
    // Encoding and decoding are overridden as a pair, since text written in one encoding and read
    // back in another comes out garbled.
    void encodeIPP(IPPArchiver &coder) const override;
    void decodeIPP(IPPUnarchiver &coder) override;
};

// The language is a second piece of state beside m_value, so comparison, hash, keyed form and
// binary form are all overridden together. A new member here would have to go into each of them.
class IPPStringValueWithLanguage : public IPPStringValue
{
public:
    IPPStringValueWithLanguage() = default;
    IPPStringValueWithLanguage(QVariant value, QString language)
        : IPPStringValue(std::move(value))
        , m_language(std::move(language))
    { }
    const QString &language() const { return m_language; }
    void encodeWithCoder(platform::KeyedArchiver &coder) const override;
    bool decodeKeyed(platform::KeyedUnarchiver &coder) override;
    bool isEqual(const IPPValue &other) const override;
    size_t hash() const override;
    // On the wire a single value field holds both parts, the language and the text, each preceded
    // by its own length, so the plain string coding cannot be reused.
    void encodeIPP(IPPArchiver &coder) const override;
    void decodeIPP(IPPUnarchiver &coder) override;

protected:
    QString m_language;
};

class IPPNumberValue : public IPPValueImpl
{
public:
    using IPPValueImpl::IPPValueImpl;
    // IPPBoolean inherits this, so a true value reads as "1" and a false one as "0", not as words.
    QString stringValue() const override { return QString::number(m_value.toLongLong()); }
    // Narrows from 64 to 32 bits: the result is the held number itself only from -2147483648 to
    // 2147483647.
    int intValue() const override { return int(m_value.toLongLong()); }
    bool boolValue() const override { return m_value.toLongLong() != 0; }
    void encodeIPP(IPPArchiver &coder) const override;
    void decodeIPP(IPPUnarchiver &coder) override;
};

// Static members cannot be virtual, so each class needs the static tag and name for use without an
// object and the virtual pair for use through a base pointer; the macro keeps the two in step. The
// class name itself becomes the archive name, so renaming a class changes what is written to
// archives. _checkValue and _ippValue are only declared here, and each new class has to define
// them. The macro leaves the access at public.
#define IPP_SYNTAX_CLASS_BODY(Name, Tag, Syntax)                                                                       \
public:                                                                                                                \
    static constexpr int kIPPTag = Tag;                                                                                \
    static QString staticSyntaxName()                                                                                  \
    {                                                                                                                  \
        return QStringLiteral(Syntax);                                                                                 \
    }                                                                                                                  \
    static bool _checkValue(const QVariant &value);                                                                    \
    static IPPValuePtr _ippValue(const QVariant &value, platform::ErrorPtr *error = nullptr);                          \
    int tag() const override                                                                                           \
    {                                                                                                                  \
        return kIPPTag;                                                                                                \
    }                                                                                                                  \
    QString syntaxName() const override                                                                                \
    {                                                                                                                  \
        return staticSyntaxName();                                                                                     \
    }                                                                                                                  \
    QString archiveClassName() const override                                                                          \
    {                                                                                                                  \
        return QStringLiteral(#Name);                                                                                  \
    }                                                                                                                  \
    std::shared_ptr<IPPValue> copy() const override                                                                    \
    {                                                                                                                  \
        return std::make_shared<Name>(*this);                                                                          \
    }

// The out-of-band kinds differ just in what the macro gives them. Tag 0x11 is not in this group
// because the base class itself answers for it, and a tag without a class, such as 0x16, falls to
// the base class as well.
class IPPUnsupported : public IPPNullValue
{
    IPP_SYNTAX_CLASS_BODY(IPPUnsupported, 0x10, "unsupported")
};
class IPPUnknown : public IPPNullValue
{
    IPP_SYNTAX_CLASS_BODY(IPPUnknown, 0x12, "unknown")
};
class IPPNoValue : public IPPNullValue
{
    IPP_SYNTAX_CLASS_BODY(IPPNoValue, 0x13, "noValue")
};
class IPPNotSettable : public IPPNullValue
{
    IPP_SYNTAX_CLASS_BODY(IPPNotSettable, 0x15, "notSettable")
};
class IPPAdminDefine : public IPPNullValue
{
    IPP_SYNTAX_CLASS_BODY(IPPAdminDefine, 0x17, "adminDefine")
};

// The using line stands in the private part of the class, yet inherited constructors keep the
// access they have in the base, so std::make_shared can still call them. The same holds for the
// classes below.
class IPPInteger : public IPPNumberValue
{
    using IPPNumberValue::IPPNumberValue;
    IPP_SYNTAX_CLASS_BODY(IPPInteger, 0x21, "integer")
};
class IPPBoolean : public IPPNumberValue
{
    using IPPNumberValue::IPPNumberValue;
    IPP_SYNTAX_CLASS_BODY(IPPBoolean, 0x22, "boolean")
public:
    // An IPP boolean is a single byte on the wire, while integer and enum take four, so the number
    // coding of the base does not fit.
    void encodeIPP(IPPArchiver &coder) const override;
    void decodeIPP(IPPUnarchiver &coder) override;
};
class IPPEnum : public IPPNumberValue
{
    using IPPNumberValue::IPPNumberValue;
    IPP_SYNTAX_CLASS_BODY(IPPEnum, 0x23, "enum")
};

class IPPOctetString : public IPPStringValue
{
    using IPPStringValue::IPPStringValue;
    IPP_SYNTAX_CLASS_BODY(IPPOctetString, 0x30, "octetString")
public:
    // The wire form is a run of plain bytes, though the value is held as a string, so it has its
    // own coding in place of the inherited one for text.
    void encodeIPP(IPPArchiver &coder) const override;
    void decodeIPP(IPPUnarchiver &coder) override;
};

class IPPDateTime : public IPPValueImpl
{
    using IPPValueImpl::IPPValueImpl;
    IPP_SYNTAX_CLASS_BODY(IPPDateTime, 0x31, "dateTime")
public:
    QDateTime dateTimeValue() const override { return m_value.toDateTime(); }
    // Qt::ISODate leaves out the milliseconds, so two different times within one second can give
    // the same text.
    QString stringValue() const override { return m_value.toDateTime().toString(Qt::ISODate); }
    int intValue() const override;
    bool isEqual(const IPPValue &other) const override;
    void encodeIPP(IPPArchiver &coder) const override;
    void decodeIPP(IPPUnarchiver &coder) override;
};

class IPPResolutionValue : public IPPValueImpl
{
    // The constructors of the base are not inherited here, so a size can be passed to a
    // constructor only together with its unit.
    IPP_SYNTAX_CLASS_BODY(IPPResolutionValue, 0x32, "resolution")
public:
    IPPResolutionValue() = default;
    IPPResolutionValue(const QSizeF &size, bool inches)
        : IPPValueImpl(size)
        , m_unitsAreInches(inches)
    { }
    // Adds the unit that the macro's form has no room for. A call with an error pointer as second
    // argument still picks the macro's form, because an exact pointer match beats a conversion to
    // bool.
    static IPPValuePtr _ippValue(const QVariant &value, bool inches, platform::ErrorPtr *error = nullptr);
    bool unitsAreInches() const { return m_unitsAreInches; }
    void encodeWithCoder(platform::KeyedArchiver &coder) const override;
    bool decodeKeyed(platform::KeyedUnarchiver &coder) override;
    QSizeF resolutionValue() const override { return m_value.toSizeF(); }
    QString stringValue() const override;
    bool isEqual(const IPPValue &other) const override;
    // The unit is part of the value, so it goes into the hash: the same size per inch and per
    // centimetre hashes one apart.
    size_t hash() const override { return IPPValueImpl::hash() + (m_unitsAreInches ? 1 : 0); }
    void encodeIPP(IPPArchiver &coder) const override;
    void decodeIPP(IPPUnarchiver &coder) override;

private:
    // An instance made empty for decoding counts per centimetre until the decoder sets the unit.
    bool m_unitsAreInches = false;
};

class IPPRangeOfInteger : public IPPValueImpl
{
    using IPPValueImpl::IPPValueImpl;
    IPP_SYNTAX_CLASS_BODY(IPPRangeOfInteger, 0x33, "rangeOfInteger")
public:
    // Gives the empty range 0, 0 when m_value holds no IPPRange, as QVariant then returns a
    // default-made one.
    IPPRange rangeValue() const override { return m_value.value<IPPRange>(); }
    void encodeWithCoder(platform::KeyedArchiver &coder) const override;
    bool decodeKeyed(platform::KeyedUnarchiver &coder) override;
    QString stringValue() const override;
    void encodeIPP(IPPArchiver &coder) const override;
    void decodeIPP(IPPUnarchiver &coder) override;
};

// A collection: member name to value.
class IPPMap : public IPPValueImpl
{
    // This tag only opens a collection. In the IPP encoding the members follow as tagged items of
    // their own, up to a closing endCollection tag, so the coding has to work through several
    // items and not one field.
    IPP_SYNTAX_CLASS_BODY(IPPMap, 0x34, "begCollection")
public:
    IPPMap() = default;
    explicit IPPMap(QMap<QString, IPPValuePtr> members)
        : m_members(std::move(members))
    { }
    QVariant rawValue() const override { return objectValue(); }
    QVariant objectValue() const override;
    QString stringValue() const override;
    QMap<QString, IPPValuePtr> dictionaryRepresentationValue() const override { return m_members; }
    // Keyed form: the member values under "value" and their names under "member-names".
    void encodeWithCoder(platform::KeyedArchiver &coder) const override;
    bool decodeKeyed(platform::KeyedUnarchiver &coder) override;
    QString description() const override;
    bool isEqual(const IPPValue &other) const override;
    size_t hash() const override;
    void encodeIPP(IPPArchiver &coder) const override;
    void decodeIPP(IPPUnarchiver &coder) override;

private:
    // A QMap keeps one value per name and runs through the names in sorted order, so the order in
    // which members were added is not kept.
    QMap<QString, IPPValuePtr> m_members;
};

class IPPTextWithLanguage : public IPPStringValueWithLanguage
{
    using IPPStringValueWithLanguage::IPPStringValueWithLanguage;
    IPP_SYNTAX_CLASS_BODY(IPPTextWithLanguage, 0x35, "textWithLanguage")
public:
    // The check from the macro sees the text alone; this overload takes the language with it, so
    // that both parts can be judged before a value is made.
    static bool _checkValue(const QVariant &value, const QString &language);
    static IPPValuePtr _ippValue(const QVariant &value, const QString &language, platform::ErrorPtr *error = nullptr);
};
class IPPNameWithLanguage : public IPPStringValueWithLanguage
{
    using IPPStringValueWithLanguage::IPPStringValueWithLanguage;
    IPP_SYNTAX_CLASS_BODY(IPPNameWithLanguage, 0x36, "nameWithLanguage")
public:
    static bool _checkValue(const QVariant &value, const QString &language);
    static IPPValuePtr _ippValue(const QVariant &value, const QString &language, platform::ErrorPtr *error = nullptr);
};

// Text and name carry no language of their own, so their bytes depend on the natural language set
// in the coder, unlike the two kinds with language above.
class IPPText : public IPPStringInNaturalLanguage
{
    using IPPStringInNaturalLanguage::IPPStringInNaturalLanguage;
    IPP_SYNTAX_CLASS_BODY(IPPText, 0x41, "textWithoutLanguage")
};
class IPPName : public IPPStringInNaturalLanguage
{
    using IPPStringInNaturalLanguage::IPPStringInNaturalLanguage;
    IPP_SYNTAX_CLASS_BODY(IPPName, 0x42, "nameWithoutLanguage")
};
// Keywords, like the scheme, charset, language and media type kinds below, are protocol
// identifiers and not text for people. They take the plain string coding, which does not follow
// the coder's natural language.
class IPPKeyword : public IPPStringValue
{
    using IPPStringValue::IPPStringValue;
    IPP_SYNTAX_CLASS_BODY(IPPKeyword, 0x44, "keyword")
};
class IPPUri : public IPPStringValue
{
    using IPPStringValue::IPPStringValue;
    IPP_SYNTAX_CLASS_BODY(IPPUri, 0x45, "uri")
public:
    // Full encoding keeps the text within the characters a URI may have: a space, for example,
    // comes out as %20.
    QString stringValue() const override { return m_value.toUrl().toString(QUrl::FullyEncoded); }
    // Puts back the "no number" answers of IPPValue, which IPPStringValue had replaced with a
    // reading of the text.
    int intValue() const override { return -1; }
    bool boolValue() const override { return false; }
    void encodeIPP(IPPArchiver &coder) const override;
    void decodeIPP(IPPUnarchiver &coder) override;
};
class IPPUriScheme : public IPPStringValue
{
    using IPPStringValue::IPPStringValue;
    IPP_SYNTAX_CLASS_BODY(IPPUriScheme, 0x46, "uriScheme")
};
class IPPCharset : public IPPStringValue
{
    using IPPStringValue::IPPStringValue;
    IPP_SYNTAX_CLASS_BODY(IPPCharset, 0x47, "charset")
};
class IPPNaturalLanguage : public IPPStringValue
{
    using IPPStringValue::IPPStringValue;
    IPP_SYNTAX_CLASS_BODY(IPPNaturalLanguage, 0x48, "naturalLanguage")
};
class IPPMimeMediaType : public IPPStringValue
{
    using IPPStringValue::IPPStringValue;
    IPP_SYNTAX_CLASS_BODY(IPPMimeMediaType, 0x49, "mimeMediaName")
};

// The value of a multi-valued attribute: a non-empty list of values. Its tag and syntax are those
// of its last element.
class IPPArray : public IPPValueImpl
{
public:
    IPPArray() = default;
    explicit IPPArray(QList<IPPValuePtr> values)
        : m_values(std::move(values))
    { }
    // Works on a list and not on a QVariant, as an array is no syntax of its own and does not use
    // the macro. IPPArray is not among the 24 classes of the catalog either.
    static bool _checkValue(const QList<IPPValuePtr> &values);
    static IPPValuePtr _ippValue(const QList<IPPValuePtr> &values, platform::ErrorPtr *error = nullptr);
    // One value of the class per plain value, in order; nothing when one fails its check.
    static QList<IPPValuePtr> setWithValues(
        const QVariantList &values, const IPPValueClass &cls, platform::ErrorPtr *error = nullptr);

    // The inherited constant IPPArray::kIPPTag is still 0x11, so only this method tells the real
    // tag, which comes from the elements.
    int tag() const override;
    QString syntaxName() const override;
    QVariant rawValue() const override { return objectValue(); }
    QVariant objectValue() const override;
    QList<IPPValuePtr> arrayValue() const override { return m_values; }
    // Written by hand because the macro is not used here. It must match the name that keyed
    // archives are read by.
    QString archiveClassName() const override { return QStringLiteral("IPPArray"); }
    // Keyed form: the element values under "value".
    void encodeWithCoder(platform::KeyedArchiver &coder) const override;
    bool decodeKeyed(platform::KeyedUnarchiver &coder) override;
    QString description() const override;
    bool isEqual(const IPPValue &other) const override;
    size_t hash() const override;
    std::shared_ptr<IPPValue> copy() const override { return std::make_shared<IPPArray>(*this); }
    // There is no decodeIPP to match. In IPP, each further value of an attribute comes as an item
    // with its own tag and an empty name, so no single value field ever holds an array; the reader
    // has to gather the values.
    void encodeIPP(IPPArchiver &coder) const override;

private:
    QList<IPPValuePtr> m_values;
};

// The map goes by its alias because the macro takes one argument, and the comma in QMap<QString,
// IPPValuePtr> would split it in two.
Q_DECLARE_METATYPE(IPPValuePtr)
Q_DECLARE_METATYPE(IPPValueMap)
