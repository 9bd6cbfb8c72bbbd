/*
 * Makes types from identifiers, tags or class names, and tests a type against well-known ones. The
 * factories ask the custom declarations first and fall back on the system table. The single-type
 * tests make the well-known type afresh and compare by isEqualToUTI, while the group tests ask the
 * members of a KRUTIGroup.
 */
#include "documents/Types/KRUTI.h"

#include "documents/Types/KRCustomUTI.h"
#include "documents/Types/KRSystemUTI.h"
#include "documents/Types/KRUTIGroup.h"

#include <QtCore/QVariant>

QString KRUTI::description() const
{
    // The outer values are filled in by a single arg call, so a percent sign inside one of them is
    // not taken for a placeholder.
    return QStringLiteral("%1\nUTIString:%2\nMIMEType:%3\nExtension:%4\nDeclaringBundleURL:%5\nDeclaration:\n%6")
        .arg(QStringLiteral("<KRUTI %1>").arg(reinterpret_cast<quintptr>(this), 0, 16), UTIString(), MIMEType(),
            fileNameExtension(), UTIDeclaringBundleURL().toString(),
            QVariant(UTIDeclaration()).toString().isEmpty() ? QStringLiteral("{}")
                                                            : QVariant(UTIDeclaration()).toString());
}

QStringList KRUTI::stringList(const QVariant &value)
{
    if (!value.isValid())
        return {};
    if (value.typeId() == QMetaType::QString)
        return { value.toString() };
    QStringList list;
    for (const QVariant &item : value.toList()) {
        // Items of other kinds are dropped, not converted: a number in the list does not turn into
        // a tag or a parent.
        if (item.typeId() == QMetaType::QString)
            list.append(item.toString());
    }
    return list;
}

KRUTIPtr KRUTI::UTIWithUTIString(const QString &string)
{
    if (string.isNull())
        return nullptr;
    // The custom list has to come first: the system factory makes an object for any string that is
    // not null, so nothing after it would be reached.
    if (auto custom = KRCustomUTI::customUTIWithUTIString(string))
        return custom;
    return KRSystemUTI::systemUTIWithUTIString(string);
}

KRUTIPtr KRUTI::UTIWithMIMEType(const QString &MIMEType)
{
    return UTIWithTagClass(MIMETypeTagClass, MIMEType);
}

KRUTIPtr KRUTI::UTIWithFilenameExtension(const QString &extension)
{
    return UTIWithTagClass(FilenameExtensionTagClass, extension);
}

KRUTIPtr KRUTI::UTIWithTagClass(const QString &tagClass, const QString &tag)
{
    // The same order as for identifiers, since the system factory answers an unlisted tag with a
    // dynamic type. A custom declaration thus takes over a tag the system table also lists.
    if (auto custom = KRCustomUTI::customUTIWithTagClass(tagClass, tag))
        return custom;
    return KRSystemUTI::systemUTIWithTagClass(tagClass, tag);
}

KRUTIPtr KRUTI::UTIWithClass(const QString &className)
{
    if (className.isEmpty())
        return nullptr;
    // "UIImage" is looked up as the MIME type "object-class/uiimage". If no declaration lists it,
    // the result is a dynamic type, which is still the same identifier on each call.
    return UTIWithMIMEType(QStringLiteral("object-class/%1").arg(className.toLower()));
}

KRUTIPtr KRUTI::dataUTI()
{
    return UTIWithUTIString(QStringLiteral("public.data"));
}
KRUTIPtr KRUTI::imageUTI()
{
    return UTIWithUTIString(QStringLiteral("public.image"));
}
KRUTIPtr KRUTI::textUTI()
{
    return UTIWithUTIString(QStringLiteral("public.text"));
}
KRUTIPtr KRUTI::PDFUTI()
{
    // Found by MIME type, so the identifier is that of whichever declaration lists it, custom ones
    // first.
    return UTIWithMIMEType(QStringLiteral("application/pdf"));
}
KRUTIPtr KRUTI::plainTextUTI()
{
    return UTIWithMIMEType(QStringLiteral("text/plain"));
}
KRUTIPtr KRUTI::RTFUTI()
{
    return UTIWithMIMEType(QStringLiteral("application/rtf"));
}
KRUTIPtr KRUTI::directoryHTMLUTI()
{
    return UTIWithMIMEType(QStringLiteral("directory/html"));
}
KRUTIPtr KRUTI::HTMLUTI()
{
    return UTIWithMIMEType(QStringLiteral("text/html"));
}
KRUTIPtr KRUTI::UIImageUTI()
{
    return UTIWithClass(QStringLiteral("UIImage"));
}
KRUTIPtr KRUTI::UIWebViewUTI()
{
    return UTIWithClass(QStringLiteral("UIWebView"));
}

bool KRUTI::isPDFUTI() const
{
    return isEqualToUTI(PDFUTI());
}
bool KRUTI::isPlainTextUTI() const
{
    return isEqualToUTI(plainTextUTI());
}
bool KRUTI::isRTFUTI() const
{
    return isEqualToUTI(RTFUTI());
}
bool KRUTI::isDirectoryHTMLUTI() const
{
    return isEqualToUTI(directoryHTMLUTI());
}
bool KRUTI::isHTMLUTI() const
{
    return isEqualToUTI(HTMLUTI());
}
bool KRUTI::isUIImageUTI() const
{
    return isEqualToUTI(UIImageUTI());
}
bool KRUTI::isUIWebViewUTI() const
{
    return isEqualToUTI(UIWebViewUTI());
}

namespace {
// Group tests take the receiver as a value without owning it.
KRUTIPtr unowned(const KRUTI *uti)
{
    // The deleter does nothing because the object belongs to someone else; an ordinary one would
    // destroy it a second time. The pointer must not be kept beyond the call, and the containment
    // test keeps no copy.
    return KRUTIPtr(uti, [](const KRUTI *) {});
}
} // namespace

bool KRUTI::isMSOfficeUTI() const
{
    return KRUTIGroup::MSOfficeUTIGroup()->containsUTIEqualToUTI(unowned(this));
}
bool KRUTI::isMSPowerPointUTI() const
{
    return KRUTIGroup::MSPowerPointUTIGroup()->containsUTIEqualToUTI(unowned(this));
}
bool KRUTI::isMSWordUTI() const
{
    return KRUTIGroup::MSWordUTIGroup()->containsUTIEqualToUTI(unowned(this));
}
bool KRUTI::isMSExcelUTI() const
{
    return KRUTIGroup::MSExcelUTIGroup()->containsUTIEqualToUTI(unowned(this));
}
bool KRUTI::isImageUTI() const
{
    // Membership by equality, not conformance: a type that conforms to "public.image" but equals
    // no member is not counted. Types registered with registerImageUTI are.
    return KRUTIGroup::imagesUTIGroup()->containsUTIEqualToUTI(unowned(this));
}
bool KRUTI::isPrintableUTI() const
{
    return KRUTIGroup::printableUTIsGroup()->containsUTIEqualToUTI(unowned(this));
}

bool KRUTIEqual(const KRUTIPtr &a, const KRUTIPtr &b)
{
    // Two missing types are not equal either.
    if (!a || !b)
        return false;
    return a->isEqualToUTI(b);
}
