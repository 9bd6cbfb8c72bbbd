#pragma once

#include "documents/Types/KRUTI.h"

#include <QtCore/QSet>

#include <optional>

// A type the application declares in the resource "CustomUTIs". Instances live only in the
// process-wide list, so the same declaration is always the same object.
class KRCustomUTI : public KRUTI
{
public:
    explicit KRCustomUTI(const QVariantMap &declaration);

    // The root list of the resource (nothing when missing or unreadable).
    static std::optional<QVariantList> customUTIsDeclaration();
    // The cached list, read on first use.
    static const QList<std::shared_ptr<const KRCustomUTI>> &customUTIs();
    static std::shared_ptr<const KRCustomUTI> customUTIWithUTIString(const QString &string);
    static std::shared_ptr<const KRCustomUTI> customUTIWithTagClass(const QString &tagClass, const QString &tag);
    // Replaces the list with one made of these declarations (tests and tools only).
    static void setCustomUTIsDeclarationForTesting(const QVariantList &declarations);

    QString UTIString() const override;
    bool isDynamic() const override { return false; }
    QString UTIDescription() const override;
    QUrl UTIDeclaringBundleURL() const override;
    QVariantMap UTIDeclaration() const override { return m_declaration; }
    QString fileNameExtension() const override;
    QString MIMEType() const override;
    QStringList fileNameExtensions() const override;
    QStringList MIMETypes() const override;

    bool isConformsToUTI(const KRUTIPtr &other) const override;
    bool isEqualToUTI(const KRUTIPtr &other) const override;
    bool isEqual(const KRUTIPtr &other) const override;

    QVariantMap tagSpecification() const;
    // Null list when the declaration has no entry for the class.
    QStringList tagSpecificationForKey(const QString &tagClass) const;
    QStringList conformedUTIStrings() const;

    // The conformance walk; visited holds the identifiers already walked, so that declarations
    // that conform to each other in a cycle end the walk.
    bool isConformsToUTI(const KRUTIPtr &other, QSet<QString> &visited) const;

private:
    QVariantMap m_declaration;
};
