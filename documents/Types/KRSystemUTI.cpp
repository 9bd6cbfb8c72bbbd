/*
 * Answers what is known of a type from a table read once, and makes up reversible identifiers for
 * tags the table does not list. An object holds just its identifier string, so a query on it goes
 * back to the shared table and, where that has nothing, UTIDeclaration tries to decode the
 * identifier itself. Descriptions and tags are read from that declaration, while conformance walks
 * from parent to parent by identifier alone. Lookups ignore case, with lower-cased keys on both
 * sides.
 */
#include "documents/Types/KRSystemUTI.h"

#include "platform/Bundle.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

namespace {

const QString DynamicPrefix = QStringLiteral("dyn.");
const QString DynamicMIMEPrefix = QStringLiteral("dyn.m");
const QString DynamicExtensionPrefix = QStringLiteral("dyn.e");

// The system's type table, read once from the resource "SystemUTIs". Identifiers and tags compare
// without regard to case.
struct TypeTable
{
    QList<QVariantMap> declarations;
    // Lower-cased identifier to a position in declarations. A position stays right while the list
    // grows during loading, where a pointer would not.
    QHash<QString, qsizetype> byIdentifier;
    // Lower-cased tag to the identifier of the first declaration that lists it, per tag class:
    // the previews ask for types many times per screen, a scan of the table each time adds up.
    QHash<QString, QString> identifierByMIMEType;
    QHash<QString, QString> identifierByExtension;

    TypeTable()
    {
        const std::optional<QVariant> root
            = platform::Bundle::main().propertyListForResource(QStringLiteral("SystemUTIs"));
        // Without the resource the table stays empty: listed types are then unknown, and tags get
        // dynamic identifiers.
        if (!root)
            return;
        for (const QVariant &entry : root->toList()) {
            const QVariantMap declaration = entry.toMap();
            const QString identifier = declaration.value(KRUTI::IdentifierKey).toString().toLower();
            // The first declaration of an identifier wins. A later one is dropped whole, so its
            // tags are not indexed either.
            if (identifier.isEmpty() || byIdentifier.contains(identifier))
                continue;
            // The size before the append is the position the declaration is about to take: 0 for
            // the first one.
            byIdentifier.insert(identifier, declarations.size());
            declarations.append(declaration);
            indexTags(declaration, KRUTI::MIMETypeTagClass, identifierByMIMEType);
            indexTags(declaration, KRUTI::FilenameExtensionTagClass, identifierByExtension);
        }
    }

    static void indexTags(const QVariantMap &declaration, const QString &tagClass, QHash<QString, QString> &index)
    {
        // Kept in its declared case, because this is the identifier handed back to callers; only
        // the lookup keys are lower-cased.
        const QString identifier = declaration.value(KRUTI::IdentifierKey).toString();
        const QStringList tags
            = KRUTI::stringList(declaration.value(KRUTI::TagSpecificationKey).toMap().value(tagClass));
        for (const QString &tag : tags) {
            const QString key = tag.toLower();
            if (!index.contains(key))
                index.insert(key, identifier);
        }
    }

    const QVariantMap *declaration(const QString &identifier) const
    {
        const auto it = byIdentifier.constFind(identifier.toLower());
        // The pointer leads into the table's own list. It stays valid because the shared table is
        // const and lives until the process ends.
        return it == byIdentifier.constEnd() ? nullptr : &declarations[*it];
    }

    static const TypeTable &shared()
    {
        static const TypeTable table;
        return table;
    }
};

// The tag a dynamic identifier was made from, with its class.
bool dynamicTag(const QString &identifier, QString *tagClass, QString *tag)
{
    QString prefix;
    if (identifier.startsWith(DynamicMIMEPrefix)) {
        *tagClass = KRUTI::MIMETypeTagClass;
        prefix = DynamicMIMEPrefix;
    } else if (identifier.startsWith(DynamicExtensionPrefix)) {
        *tagClass = KRUTI::FilenameExtensionTagClass;
        prefix = DynamicExtensionPrefix;
    } else {
        return false;
    }
    // The tag class is already written by now, so a caller may use the outputs only when the
    // answer is true.
    const QByteArray hex = identifier.mid(prefix.size()).toLatin1();
    const QByteArray bytes = QByteArray::fromHex(hex);
    // fromHex skips characters that are not hexadecimal, so encoding the bytes again shows whether
    // the text was well formed. "dyn.e7" fails, since "7" comes back as "07"; "dyn.e6162" passes
    // and gives "ab".
    if (bytes.isEmpty() || bytes.toHex() != hex.toLower())
        return false;
    *tag = QString::fromUtf8(bytes);
    return true;
}

} // namespace

KRSystemUTI::KRSystemUTI(const QString &UTIString)
    : m_UTIString(UTIString)
{ }

std::shared_ptr<const KRSystemUTI> KRSystemUTI::systemUTIWithUTIString(const QString &string)
{
    if (string.isNull())
        return nullptr;
    // The string is not checked against the table: an unlisted identifier also gets an object,
    // with an empty declaration unless it decodes as a dynamic one.
    return std::make_shared<KRSystemUTI>(string);
}

std::shared_ptr<const KRSystemUTI> KRSystemUTI::systemUTIWithTagClass(const QString &tagClass, const QString &tag)
{
    const QString identifier = preferredIdentifierForTag(tagClass, tag);
    // The identifier is empty just for an empty tag or an unknown class, so an unlisted tag still
    // gives a type.
    return identifier.isEmpty() ? nullptr : std::make_shared<KRSystemUTI>(identifier);
}

QString KRSystemUTI::preferredIdentifierForTag(const QString &tagClass, const QString &tag)
{
    if (tag.isEmpty() || (tagClass != MIMETypeTagClass && tagClass != FilenameExtensionTagClass))
        return {};
    // Lower-casing serves the dynamic identifier as well as the lookup: "AB" and "ab" as unlisted
    // extensions both become "dyn.e6162" and so compare equal.
    const QString wanted = tag.toLower();
    const TypeTable &table = TypeTable::shared();
    const QHash<QString, QString> &index
        = tagClass == MIMETypeTagClass ? table.identifierByMIMEType : table.identifierByExtension;
    const auto found = index.constFind(wanted);
    if (found != index.constEnd())
        return *found;
    const QString prefix = tagClass == MIMETypeTagClass ? DynamicMIMEPrefix : DynamicExtensionPrefix;
    return prefix + QString::fromLatin1(wanted.toUtf8().toHex());
}

// Walks the hierarchy breadth first, from a up through its parents, until b turns up or nothing is
// left.
bool KRSystemUTI::identifierConformsTo(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QString target = b.toLower();
    QSet<QString> visited;
    QStringList pending { a.toLower() };
    while (!pending.isEmpty()) {
        const QString current = pending.takeFirst();
        // Tested before any table lookup, so an identifier conforms to itself even when the table
        // does not list it.
        if (current == target)
            return true;
        // Declarations can share parents or refer to each other in a cycle; without this check a
        // cycle would never end.
        if (visited.contains(current))
            continue;
        visited.insert(current);
        if (current.startsWith(DynamicPrefix)) {
            // A made-up type is plain data.
            pending.append(QStringLiteral("public.data"));
            continue;
        }
        // An identifier without a declaration adds no parents, and that branch of the walk ends
        // there.
        if (const QVariantMap *declaration = TypeTable::shared().declaration(current)) {
            for (const QString &parent : stringList(declaration->value(ConformsToKey)))
                pending.append(parent.toLower());
        }
    }
    return false;
}

bool KRSystemUTI::isDynamic() const
{
    return m_UTIString.startsWith(QStringLiteral("dyn"));
}

QVariantMap KRSystemUTI::UTIDeclaration() const
{
    // The table goes first; decoding is for identifiers it does not list.
    const QVariantMap *declaration = TypeTable::shared().declaration(m_UTIString);
    if (declaration)
        return *declaration;
    QString tagClass, tag;
    if (dynamicTag(m_UTIString, &tagClass, &tag)) {
        // Built in the shape of a table entry, so the tag accessors work on dynamic types too. The
        // tag is a lone string here, which stringList turns into a list of one.
        return { { IdentifierKey, m_UTIString }, { ConformsToKey, QStringLiteral("public.data") },
            { TagSpecificationKey, QVariantMap { { tagClass, tag } } } };
    }
    return {};
}

QString KRSystemUTI::UTIDescription() const
{
    return UTIDeclaration().value(DescriptionKey).toString();
}

QUrl KRSystemUTI::UTIDeclaringBundleURL() const
{
    return TypeTable::shared().declaration(m_UTIString) ? QUrl(QStringLiteral("qrc:/Resources")) : QUrl();
}

QVariantMap KRSystemUTI::tagSpecification() const
{
    return UTIDeclaration().value(TagSpecificationKey).toMap();
}

QStringList KRSystemUTI::tagSpecificationForKey(const QString &tagClass) const
{
    return stringList(tagSpecification().value(tagClass));
}

QString KRSystemUTI::preferredIdentifierForTagClass(const QString &tagClass) const
{
    if (tagClass.isNull())
        return {};
    // The first listed tag is the preferred one. On an empty list value(0) gives a null string
    // rather than failing.
    return tagSpecificationForKey(tagClass).value(0);
}

QString KRSystemUTI::fileNameExtension() const
{
    return preferredIdentifierForTagClass(FilenameExtensionTagClass);
}
QString KRSystemUTI::MIMEType() const
{
    return preferredIdentifierForTagClass(MIMETypeTagClass);
}
QStringList KRSystemUTI::fileNameExtensions() const
{
    return tagSpecificationForKey(FilenameExtensionTagClass);
}
QStringList KRSystemUTI::MIMETypes() const
{
    return tagSpecificationForKey(MIMETypeTagClass);
}

bool KRSystemUTI::isConformsToUTI(const KRUTIPtr &other) const
{
    if (!other || other->UTIString().isEmpty())
        return false;
    // Only the other type's identifier matters, not its class, and the parents followed are those
    // of the system table.
    return identifierConformsTo(m_UTIString, other->UTIString());
}

bool KRSystemUTI::isEqualToUTI(const KRUTIPtr &other) const
{
    if (!other || other->UTIString().isNull())
        return false;
    return m_UTIString.compare(other->UTIString(), Qt::CaseInsensitive) == 0;
}

bool KRSystemUTI::isEqual(const KRUTIPtr &other) const
{
    // Stricter than isEqualToUTI: a type of another class with the same identifier is not equal
    // here, so a group holding this type can take that one as well.
    return dynamic_cast<const KRSystemUTI *>(other.get()) && isEqualToUTI(other);
}
