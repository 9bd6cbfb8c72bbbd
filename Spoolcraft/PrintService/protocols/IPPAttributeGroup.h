#pragma once

#include "IPPAttribute.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class IPPAttributeGroup;
using IPPAttributeGroupPtr = std::shared_ptr<IPPAttributeGroup>;

// What a group kind answers for itself.
struct IPPGroupClass
{
    int tag = 5;
    QString codeName;
    std::function<IPPAttributeGroupPtr()> make;
};

// An ordered list of attributes under one delimiter tag. The base class is itself the
// unsupported-attributes group, and the group of every tag no kind claims.
class IPPAttributeGroup : public platform::Coding
{
public:
    ~IPPAttributeGroup() override;

    // Keyed form: "attributes"; the class name tells the kind.
    QString archiveClassName() const override;
    void encodeWithCoder(platform::KeyedArchiver &coder) const override;

    static constexpr int kIPPTag = 5;
    static QString IPPCodeName() { return QStringLiteral("unsupported-attributes-tag"); }

    static IPPAttributeGroupPtr operationGroup();
    static IPPAttributeGroupPtr jobGroup();
    static IPPAttributeGroupPtr printerGroup();
    static IPPAttributeGroupPtr subscriptionGroup();
    static IPPAttributeGroupPtr notificationEventGroup();

    // Group name to kind, for the six kinds.
    static const QMap<QString, IPPGroupClass> &IPPGroupsCatalog();
    static const IPPGroupClass &classForIPPTag(int tag);

    virtual int tag() const { return kIPPTag; }
    virtual QString name() const { return IPPCodeName(); }
    virtual IPPAttributeGroupPtr copy() const { return std::make_shared<IPPAttributeGroup>(*this); }

    // In insertion order, except for the operation group (see there).
    virtual QList<IPPAttributePtr> attributes() const { return m_attributes; }
    const QList<IPPAttributePtr> &mutableAttributes() const { return m_attributes; }

    QList<IPPAttributePtr> attributesForName(const QString &pattern) const;
    IPPAttributePtr attributeForName(const QString &pattern) const;
    IPPAttributePtr attributeWithName(const QString &pattern) const { return attributeForName(pattern); }
    // The plain value of the first match; an invalid variant when none.
    QVariant attributeValueForKey(const QString &pattern) const;
    // The same as a list; an invalid variant when none.
    QVariant attributeValuesArrayForKey(const QString &pattern) const;
    // Name to plain value (the null marker where none); nothing for a group without attributes.
    // The first of two attributes of one name wins.
    std::optional<QVariantMap> namedValues() const;
    IPPAttributePtr valueForUndefinedKey(const QString &key) const { return attributeWithName(key); }

    void addAttribute(const IPPAttributePtr &attribute);
    void insertAttribute(const IPPAttributePtr &attribute, qsizetype index);
    void addAttributesFromArray(const QList<IPPAttributePtr> &attributes);
    void addNamedValues(const QMap<QString, IPPValuePtr> &namedValues);

    bool isEqual(const IPPAttributeGroup &other) const;
    size_t hash() const;
    QString description() const;

private:
    QList<IPPAttributePtr> m_attributes;
};

// Lists its attributes in the fixed wire order: charset, natural language, printer-uri, job-uri,
// requesting-user-name, then the others in insertion order.
class IPPOperationGroup : public IPPAttributeGroup
{
public:
    static constexpr int kIPPTag = 1;
    static QString IPPCodeName() { return QStringLiteral("operation-attributes-tag"); }
    int tag() const override { return kIPPTag; }
    QString name() const override { return IPPCodeName(); }
    IPPAttributeGroupPtr copy() const override { return std::make_shared<IPPOperationGroup>(*this); }
    QList<IPPAttributePtr> attributes() const override;
};

class IPPJobGroup : public IPPAttributeGroup
{
public:
    static constexpr int kIPPTag = 2;
    static QString IPPCodeName() { return QStringLiteral("job-attributes-tag"); }
    int tag() const override { return kIPPTag; }
    QString name() const override { return IPPCodeName(); }
    IPPAttributeGroupPtr copy() const override { return std::make_shared<IPPJobGroup>(*this); }
};

class IPPPrinterGroup : public IPPAttributeGroup
{
public:
    static constexpr int kIPPTag = 4;
    static QString IPPCodeName() { return QStringLiteral("printer-attributes-tag"); }
    int tag() const override { return kIPPTag; }
    QString name() const override { return IPPCodeName(); }
    IPPAttributeGroupPtr copy() const override { return std::make_shared<IPPPrinterGroup>(*this); }
};

class IPPSubscriptionGroup : public IPPAttributeGroup
{
public:
    static constexpr int kIPPTag = 6;
    static QString IPPCodeName() { return QStringLiteral("subscription-attributes-tag"); }
    int tag() const override { return kIPPTag; }
    QString name() const override { return IPPCodeName(); }
    IPPAttributeGroupPtr copy() const override { return std::make_shared<IPPSubscriptionGroup>(*this); }
};

class IPPNotificationEventGroup : public IPPAttributeGroup
{
public:
    static constexpr int kIPPTag = 7;
    static QString IPPCodeName() { return QStringLiteral("event-notification-attributes-tag"); }
    int tag() const override { return kIPPTag; }
    QString name() const override { return IPPCodeName(); }
    IPPAttributeGroupPtr copy() const override { return std::make_shared<IPPNotificationEventGroup>(*this); }
};
