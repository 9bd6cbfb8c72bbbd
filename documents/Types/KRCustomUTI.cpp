/*
 * Provides the file types that the application declares itself, read from a property list in its
 * resources. Each type object keeps its declaration map and looks its values up on demand. All
 * lookups search one shared list in order, so the first match wins, and the conformance test
 * follows declared parents through this list and then through the system types.
 */
#include "documents/Types/KRCustomUTI.h"

#include "documents/Types/KRSystemUTI.h"
#include "platform/Bundle.h"

namespace {

QList<std::shared_ptr<const KRCustomUTI>> makeList(const QVariantList &declarations)
{
    QList<std::shared_ptr<const KRCustomUTI>> list;
    for (const QVariant &entry : declarations) {
        const QVariantMap declaration = entry.toMap();
        // An entry that is not a map converts to an empty map and is dropped here too, so no
        // listed type has an empty identifier.
        if (declaration.value(KRUTI::IdentifierKey).toString().isEmpty())
            continue;
        list.append(std::make_shared<KRCustomUTI>(declaration));
    }
    return list;
}

// Built on first use and empty if the resource is missing or not a list. The reference is mutable
// so that tests can replace the content.
QList<std::shared_ptr<const KRCustomUTI>> &list()
{
    static QList<std::shared_ptr<const KRCustomUTI>> customUTIs
        = makeList(KRCustomUTI::customUTIsDeclaration().value_or(QVariantList()));
    return customUTIs;
}

} // namespace

KRCustomUTI::KRCustomUTI(const QVariantMap &declaration)
    : m_declaration(declaration)
{ }

std::optional<QVariantList> KRCustomUTI::customUTIsDeclaration()
{
    const std::optional<QVariant> root = platform::Bundle::main().propertyListForResource(QStringLiteral("CustomUTIs"));
    if (!root || root->typeId() != QMetaType::QVariantList)
        return std::nullopt;
    return root->toList();
}

const QList<std::shared_ptr<const KRCustomUTI>> &KRCustomUTI::customUTIs()
{
    return list();
}

void KRCustomUTI::setCustomUTIsDeclarationForTesting(const QVariantList &declarations)
{
    list() = makeList(declarations);
}

std::shared_ptr<const KRCustomUTI> KRCustomUTI::customUTIWithUTIString(const QString &string)
{
    if (string.isNull())
        return nullptr;
    for (const auto &uti : customUTIs()) {
        if (uti->UTIString() == string)
            return uti;
    }
    return nullptr;
}

// Tags are compared exactly, including case: a type declaring "pdf" is not found by "PDF".
std::shared_ptr<const KRCustomUTI> KRCustomUTI::customUTIWithTagClass(const QString &tagClass, const QString &tag)
{
    if (tagClass.isNull() || tag.isNull())
        return nullptr;
    for (const auto &uti : customUTIs()) {
        if (uti->tagSpecificationForKey(tagClass).contains(tag))
            return uti;
    }
    return nullptr;
}

QString KRCustomUTI::UTIString() const
{
    return m_declaration.value(IdentifierKey).toString();
}
QString KRCustomUTI::UTIDescription() const
{
    return m_declaration.value(DescriptionKey).toString();
}
QUrl KRCustomUTI::UTIDeclaringBundleURL() const
{
    return QUrl(QStringLiteral("qrc:/Resources"));
}

QVariantMap KRCustomUTI::tagSpecification() const
{
    return m_declaration.value(TagSpecificationKey).toMap();
}

QStringList KRCustomUTI::tagSpecificationForKey(const QString &tagClass) const
{
    return stringList(tagSpecification().value(tagClass));
}

QStringList KRCustomUTI::fileNameExtensions() const
{
    return tagSpecificationForKey(FilenameExtensionTagClass);
}
QStringList KRCustomUTI::MIMETypes() const
{
    return tagSpecificationForKey(MIMETypeTagClass);
}
QString KRCustomUTI::fileNameExtension() const
{
    // The first declared extension is the preferred one; value(0) gives a null string when there
    // is none.
    return fileNameExtensions().value(0);
}
QString KRCustomUTI::MIMEType() const
{
    return MIMETypes().value(0);
}
QStringList KRCustomUTI::conformedUTIStrings() const
{
    return stringList(m_declaration.value(ConformsToKey));
}

bool KRCustomUTI::isEqualToUTI(const KRUTIPtr &other) const
{
    return other && other->UTIString() == UTIString();
}

// Compares objects, unlike isEqualToUTI(): two objects with the same identifier are equal there
// but not here.
bool KRCustomUTI::isEqual(const KRUTIPtr &other) const
{
    return other.get() == this;
}

bool KRCustomUTI::isConformsToUTI(const KRUTIPtr &other) const
{
    QSet<QString> visited;
    return isConformsToUTI(other, visited);
}

// Depth-first search in which visited stops cycles. If A conforms to B, and B to A and C, asking A
// for C marks A, enters B and finds C in its list. Asking for an unrelated type skips A inside B
// and ends with false.
bool KRCustomUTI::isConformsToUTI(const KRUTIPtr &other, QSet<QString> &visited) const
{
    if (!other)
        return false;
    if (isEqualToUTI(other))
        return true;
    visited.insert(UTIString());
    const QStringList conformed = conformedUTIStrings();
    if (conformed.contains(other->UTIString()))
        return true;
    for (const QString &string : conformed) {
        if (visited.contains(string))
            continue;
        if (auto custom = customUTIWithUTIString(string)) {
            if (custom->isConformsToUTI(other, visited))
                return true;
        } else if (auto system = KRSystemUTI::systemUTIWithUTIString(string)) {
            // Marked here because the system type's own search does not receive the visited set;
            // otherwise several parents naming it would repeat that search.
            visited.insert(string);
            if (system->isConformsToUTI(other))
                return true;
        }
    }
    return false;
}
