#pragma once

#include "documents/Types/KRUTI.h"

// A type of the system's type table (the resource "SystemUTIs"), or a dynamic identifier made up
// for a tag that no declaration knows: "dyn.m" (MIME type) or "dyn.e" (extension) followed by the
// tag's UTF-8 bytes in hexadecimal, so that it maps back to its tag.
class KRSystemUTI : public KRUTI
{
public:
    explicit KRSystemUTI(const QString &UTIString);

    static std::shared_ptr<const KRSystemUTI> systemUTIWithUTIString(const QString &string);
    static std::shared_ptr<const KRSystemUTI> systemUTIWithTagClass(const QString &tagClass, const QString &tag);

    QString UTIString() const override { return m_UTIString; }
    bool isDynamic() const override;
    QString UTIDescription() const override;
    QUrl UTIDeclaringBundleURL() const override;
    QVariantMap UTIDeclaration() const override;
    QString fileNameExtension() const override;
    QString MIMEType() const override;
    QStringList fileNameExtensions() const override;
    QStringList MIMETypes() const override;

    bool isConformsToUTI(const KRUTIPtr &other) const override;
    bool isEqualToUTI(const KRUTIPtr &other) const override;
    bool isEqual(const KRUTIPtr &other) const override;

    // The preferred tag of the class for this identifier; null for an unknown class.
    QString preferredIdentifierForTagClass(const QString &tagClass) const;
    QVariantMap tagSpecification() const;
    QStringList tagSpecificationForKey(const QString &tagClass) const;

    // The table's preferred identifier for a tag: a declared one, else a dynamic one. Null for an
    // unknown tag class or an empty tag.
    static QString preferredIdentifierForTag(const QString &tagClass, const QString &tag);
    // Whether identifier a conforms to b along the table's hierarchy (equal counts).
    static bool identifierConformsTo(const QString &a, const QString &b);

private:
    QString m_UTIString;
};
