#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <memory>

class KRUTI;
using KRUTIPtr = std::shared_ptr<const KRUTI>;

// A uniform type identifier: a reverse-DNS type name with its MIME types, file name extensions
// and the broader types it conforms to. Immutable; made through the factories below.
class KRUTI
{
public:
    // Tag classes of the declarations.
    static inline const QString MIMETypeTagClass = QStringLiteral("public.mime-type");
    static inline const QString FilenameExtensionTagClass = QStringLiteral("public.filename-extension");
    // Declaration keys.
    static inline const QString IdentifierKey = QStringLiteral("UTTypeIdentifier");
    static inline const QString DescriptionKey = QStringLiteral("UTTypeDescription");
    static inline const QString ConformsToKey = QStringLiteral("UTTypeConformsTo");
    static inline const QString TagSpecificationKey = QStringLiteral("UTTypeTagSpecification");

    virtual ~KRUTI() = default;

    virtual QString UTIString() const = 0;
    virtual bool isDynamic() const = 0;
    virtual QString UTIDescription() const = 0;
    virtual QUrl UTIDeclaringBundleURL() const = 0;
    virtual QVariantMap UTIDeclaration() const = 0;
    // The preferred extension and MIME type; null when the type has none.
    virtual QString fileNameExtension() const = 0;
    virtual QString MIMEType() const = 0;
    // Every extension and MIME type of the type; empty when none.
    virtual QStringList fileNameExtensions() const = 0;
    virtual QStringList MIMETypes() const = 0;

    virtual bool isConformsToUTI(const KRUTIPtr &other) const = 0;
    virtual bool isEqualToUTI(const KRUTIPtr &other) const = 0;
    // Identity of the value as a member of a group.
    virtual bool isEqual(const KRUTIPtr &other) const = 0;
    QString description() const;

    // Factories; each answers null when nothing can be made.
    static KRUTIPtr UTIWithUTIString(const QString &string);
    static KRUTIPtr UTIWithMIMEType(const QString &MIMEType);
    static KRUTIPtr UTIWithFilenameExtension(const QString &extension);
    static KRUTIPtr UTIWithTagClass(const QString &tagClass, const QString &tag);
    // The type of documents whose content is an in-memory object of the named class:
    // "object-class/<lower-cased class name>". Null for an empty name.
    static KRUTIPtr UTIWithClass(const QString &className);

    // Well-known types, made anew on each call.
    static KRUTIPtr dataUTI();
    static KRUTIPtr imageUTI();
    static KRUTIPtr textUTI();
    static KRUTIPtr PDFUTI();
    static KRUTIPtr plainTextUTI();
    static KRUTIPtr RTFUTI();
    static KRUTIPtr directoryHTMLUTI();
    static KRUTIPtr HTMLUTI();
    static KRUTIPtr UIImageUTI();
    static KRUTIPtr UIWebViewUTI();

    bool isPDFUTI() const;
    bool isPlainTextUTI() const;
    bool isRTFUTI() const;
    bool isDirectoryHTMLUTI() const;
    bool isHTMLUTI() const;
    bool isUIImageUTI() const;
    bool isUIWebViewUTI() const;

    // Group membership.
    bool isMSOfficeUTI() const;
    bool isMSPowerPointUTI() const;
    bool isMSWordUTI() const;
    bool isMSExcelUTI() const;
    bool isImageUTI() const;
    bool isPrintableUTI() const;

    // A value that may be one string or a list of strings, as a list.
    static QStringList stringList(const QVariant &value);
};

// Both set and equal by isEqualToUTI (a missing type equals nothing).
bool KRUTIEqual(const KRUTIPtr &a, const KRUTIPtr &b);
