#pragma once

#include "IPPValue.h"

#include <QtCore/QHash>
#include <QtCore/QString>

#include <limits>
#include <memory>
#include <optional>

class IPPAttribute;
using IPPAttributePtr = std::shared_ptr<IPPAttribute>;

// Whether the name matches the pattern as a whole: "*" stands for any run of characters, "?" for
// one; letters compare without regard to case or diacritics.
bool IPPNameMatchesPattern(const QString &pattern, const QString &name);

// A named attribute of a group; a multi-valued attribute holds one array value.
class IPPAttribute : public platform::Coding
{
public:
    IPPAttribute(IPPValuePtr value, QString name);
    static IPPAttributePtr attributeWithValue(IPPValuePtr value, const QString &name)
    {
        return std::make_shared<IPPAttribute>(std::move(value), name);
    }

    const QString &name() const { return m_name; }
    const IPPValuePtr &value() const { return m_value; }
    void setValue(IPPValuePtr value) { m_value = std::move(value); }

    // Where the operation group lists the attribute on the wire.
    qint64 _attributeOrder() const;
    static const QHash<QString, qint64> &attributeOrderToNameSpec();
    static std::optional<qint64> _attributeOrderFromCodename(const QString &name);

    IPPAttributePtr copy() const { return std::make_shared<IPPAttribute>(*this); }
    bool isEqual(const IPPAttribute &other) const;
    size_t hash() const;
    QString description() const;

    // Keyed form: "name" and "value".
    QString archiveClassName() const override { return QStringLiteral("IPPAttribute"); }
    void encodeWithCoder(platform::KeyedArchiver &coder) const override;
    static std::shared_ptr<IPPAttribute> decode(platform::KeyedUnarchiver &coder);

    // Binary form: value tag, name, value (and further values).
    void encodeIPP(IPPArchiver &coder) const;

private:
    IPPValuePtr m_value;
    QString m_name;
};
