#pragma once

#include "foundation/MPXMLCoder.h"
#include "foundation/MPXMLCoding.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <memory>
#include <optional>

class GBCloudPrintObject;
class GBCloudPrintLink;

// The cloud print service's XML namespace and the client API version its resources carry.
namespace GBCloudPrint {
inline const QString NamespacePrefix = QStringLiteral("ns1");
inline const QString NamespaceURI
    = QStringLiteral("http://www.orvio.example/schemas/imaging/con/cloud/onramp/2009/12/20");
inline const QString APIVersion = QStringLiteral("1.04");
// "application/com.nq.orvio.common.<type>+xml".
QString mediaTypeOfType(const QString &type);
} // namespace GBCloudPrint

// A sub-resource field: the owner keeps the child and is its parent. Replacing the child or
// destroying the slot detaches the child it held (its parent cleared), unless another resource
// adopted it meanwhile.
class GBCloudPrintChildSlot
{
public:
    explicit GBCloudPrintChildSlot(GBCloudPrintObject *owner)
        : m_owner(owner)
    { }
    virtual ~GBCloudPrintChildSlot();
    GBCloudPrintChildSlot(const GBCloudPrintChildSlot &) = delete;
    GBCloudPrintChildSlot &operator=(const GBCloudPrintChildSlot &) = delete;

    GBCloudPrintObject *object() const { return m_value.get(); }
    const std::shared_ptr<GBCloudPrintObject> &value() const { return m_value; }
    void reset(std::shared_ptr<GBCloudPrintObject> value);
    // A new, empty child of the slot's class.
    virtual std::shared_ptr<GBCloudPrintObject> makeEmpty() const = 0;

private:
    GBCloudPrintObject *m_owner;
    std::shared_ptr<GBCloudPrintObject> m_value;
};

template <class T> class GBCloudPrintChild final : public GBCloudPrintChildSlot
{
public:
    using GBCloudPrintChildSlot::GBCloudPrintChildSlot;
    std::shared_ptr<T> get() const { return std::static_pointer_cast<T>(value()); }
    void set(std::shared_ptr<T> child) { reset(std::move(child)); }
    std::shared_ptr<GBCloudPrintObject> makeEmpty() const override { return std::make_shared<T>(); }
};

// The slot of a resource's link; the link class is not complete here.
class GBCloudPrintLinkSlot final : public GBCloudPrintChildSlot
{
public:
    using GBCloudPrintChildSlot::GBCloudPrintChildSlot;
    std::shared_ptr<GBCloudPrintObject> makeEmpty() const override;
};

// A list of sub-resources with the same ownership rules as a single child.
class GBCloudPrintChildListSlot
{
public:
    explicit GBCloudPrintChildListSlot(GBCloudPrintObject *owner)
        : m_owner(owner)
    { }
    virtual ~GBCloudPrintChildListSlot();
    GBCloudPrintChildListSlot(const GBCloudPrintChildListSlot &) = delete;
    GBCloudPrintChildListSlot &operator=(const GBCloudPrintChildListSlot &) = delete;

    const QList<std::shared_ptr<GBCloudPrintObject>> &objects() const { return m_values; }
    void reset(QList<std::shared_ptr<GBCloudPrintObject>> values);
    virtual std::shared_ptr<GBCloudPrintObject> makeEmpty() const = 0;

private:
    void detachAll();

    GBCloudPrintObject *m_owner;
    QList<std::shared_ptr<GBCloudPrintObject>> m_values;
};

template <class T> class GBCloudPrintChildList final : public GBCloudPrintChildListSlot
{
public:
    using GBCloudPrintChildListSlot::GBCloudPrintChildListSlot;
    QList<std::shared_ptr<T>> get() const
    {
        QList<std::shared_ptr<T>> items;
        items.reserve(objects().size());
        for (const auto &object : objects())
            items.append(std::static_pointer_cast<T>(object));
        return items;
    }
    void set(const QList<std::shared_ptr<T>> &items)
    {
        QList<std::shared_ptr<GBCloudPrintObject>> objects;
        objects.reserve(items.size());
        for (const auto &item : items) {
            if (item)
                objects.append(item);
        }
        reset(std::move(objects));
    }
    std::shared_ptr<GBCloudPrintObject> makeEmpty() const override { return std::make_shared<T>(); }
};

// The fields of a resource, told to a visitor in writing order. The same description serves
// writing, reading in place and equality.
class GBCloudPrintFieldVisitor
{
public:
    enum Option {
        // Written but never read back from an answer.
        NotRead = 1,
        // Written as an attribute of the resource's element instead of a child element.
        Attribute = 2,
    };

    virtual ~GBCloudPrintFieldVisitor() = default;
    virtual void string(const QString &XMLKey, QString &value, int options = 0) = 0;
    virtual void number(const QString &XMLKey, std::optional<qint64> &value) = 0;
    // A flag written as one of two texts; any other text read back clears it.
    virtual void flag(const QString &XMLKey, std::optional<bool> &value, const QString &yes, const QString &no) = 0;
    virtual void strings(const QString &XMLKey, QStringList &values) = 0;
    virtual void object(const QString &XMLKey, GBCloudPrintChildSlot &slot) = 0;
    virtual void objects(const QString &XMLKey, GBCloudPrintChildListSlot &slot) = 0;
};

// Every resource of the cloud print service: it knows its element name, media type and path on
// the service, writes itself as XML and reads itself back in place from an answer. A resource owns
// its sub-resources and is their parent; the parent pointer is a plain back pointer that the owner
// clears when it drops or replaces the child.
class GBCloudPrintObject : public MPXMLCoding
{
public:
    GBCloudPrintObject();
    ~GBCloudPrintObject() override;
    GBCloudPrintObject(const GBCloudPrintObject &) = delete;
    GBCloudPrintObject &operator=(const GBCloudPrintObject &) = delete;

    // What the resource's class answers: the root element name, the media type on the service, the
    // class's own path and the path segment under its parent; null when the class has none.
    virtual QString resourceName() const { return {}; }
    virtual QString resourceMediaType() const { return {}; }
    virtual QString classEntryPoint() const { return {}; }
    virtual QString pathComponent() const { return {}; }
    // Namespace prefix to URI, declared on the element of a document root.
    virtual QMap<QString, QString> involvedNamespaces() const;

    // The resource's path: its link's href, else the class path, else the parent's path with the
    // path component appended; null when none can be formed.
    virtual QString entryPoint() const;
    // Both have the same path; resources without a path are never the same resource.
    bool isEqualResource(const GBCloudPrintObject &other) const;

    // The version written with the resource; null writes no version attribute.
    virtual QString version() const { return GBCloudPrint::APIVersion; }
    // The "version" attribute last read.
    QString readVersion() const { return m_readVersion; }
    void setReadVersion(const QString &version) { m_readVersion = version; }

    virtual std::shared_ptr<GBCloudPrintLink> link() const;
    virtual void setLink(std::shared_ptr<GBCloudPrintLink> link);

    GBCloudPrintObject *parent() const { return m_parent; }
    void setParent(GBCloudPrintObject *parent) { m_parent = parent; }
    // The nearest ancestor, from the parent up, that is a T.
    template <class T> T *ancestorOfClass() const
    {
        for (GBCloudPrintObject *ancestor = m_parent; ancestor; ancestor = ancestor->m_parent) {
            if (auto *match = dynamic_cast<T *>(ancestor))
                return match;
        }
        return nullptr;
    }

    QVariantMap userInfo() const { return m_userInfo; }
    void setUserInfo(const QVariantMap &userInfo) { m_userInfo = userInfo; }

    // Same class and equal fields (both unset counts as equal); the link only where the class
    // says it takes part.
    virtual bool isEqual(const GBCloudPrintObject &other) const;

    bool encodeWithXMLCoder(MPXMLCoder &coder) const override;
    bool setupWithXMLCoder(MPXMLCoder &coder) override;
    // The resource as an XML document rooted in its element; empty for a class without name.
    QByteArray XMLData() const;

    // A new T that has read the coder's current element.
    template <class T> static std::shared_ptr<T> createFromXMLCoder(MPXMLCoder *coder)
    {
        if (!coder)
            return nullptr;
        auto object = std::make_shared<T>();
        object->setupWithXMLCoder(*coder);
        return object;
    }

protected:
    // Tells the visitor the fields of the class after those of its base, in writing order.
    virtual void visitFields(GBCloudPrintFieldVisitor &visitor);
    // Whether two resources of the class must also have equal links to be equal.
    virtual bool comparesLink() const { return false; }
    // Writing and equality go through the same, non-const description of the fields.
    void describeFields(GBCloudPrintFieldVisitor &visitor) const
    {
        const_cast<GBCloudPrintObject *>(this)->visitFields(visitor);
    }

private:
    QString m_readVersion;
    GBCloudPrintLinkSlot m_link { this };
    GBCloudPrintObject *m_parent = nullptr;
    QVariantMap m_userInfo;
};

// Gives a resource class the reading entry point the XML coder looks for.
#define GB_CLOUD_PRINT_DECODABLE(Class)                                                                                \
    static std::shared_ptr<Class> createWithXMLCoder(MPXMLCoder &coder)                                                \
    {                                                                                                                  \
        return GBCloudPrintObject::createFromXMLCoder<Class>(&coder);                                                  \
    }
