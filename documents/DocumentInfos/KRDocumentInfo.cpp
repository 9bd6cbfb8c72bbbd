/*
 * Implements what all document kinds share: identity, type, title and a property map that also
 * holds the image edit state. The factories build the fitting subclass and hand it back as the
 * base type. Results such as the MIME type, description and content title go through the virtual
 * getters, so a subclass that overrides title() or UTI() changes them too. copy() relies on the
 * same getters to turn derived values into stored ones.
 */
#include "documents/DocumentInfos/KRDocumentInfo.h"

#include "documents/DocumentInfos/KRFileDocumentInfo.h"
#include "documents/DocumentInfos/KRMemoryDocumentInfo.h"
#include "documents/DocumentInfos/KRRemoteFileDocumentInfo.h"
#include "documents/SavedPages/KRHTMLInfo.h"
#include "documents/Types/KRUTIGroup.h"
#include "foundation/StringExtension.h"
#include "platform/Bundle.h"

// A new object gets its own ID, while the copy constructor takes over the ID of its source.
KRDocumentInfo::KRDocumentInfo()
    : m_ID(MPExtension::generateUUID())
{ }

KRDocumentInfo::KRDocumentInfo(const KRDocumentInfo &other) = default;

KRDocumentInfo::~KRDocumentInfo() = default;

KRDocumentInfoPtr KRDocumentInfo::documentInfo()
{
    return std::make_shared<KRDocumentInfo>();
}

KRDocumentInfoPtr KRDocumentInfo::documentInfoWithUIImage(const QImage &image)
{
    // The type needs no setting here, as the constructor of KRImageDocumentInfo stores it.
    auto info = std::make_shared<KRImageDocumentInfo>();
    info->setUIImage(image);
    return info;
}

KRDocumentInfoPtr KRDocumentInfo::documentInfoWithFile(const std::shared_ptr<KRFile> &file)
{
    auto info = std::make_shared<KRFileDocumentInfo>();
    info->setFile(file);
    return info;
}

KRDocumentInfoPtr KRDocumentInfo::documentInfoWithURL(const QUrl &URL)
{
    auto info = std::make_shared<KRRemoteFileDocumentInfo>();
    info->setDocumentURL(URL);
    return info;
}

KRDocumentInfoPtr KRDocumentInfo::documentInfoWithDocumentInfo(const KRDocumentInfoPtr &documentInfo, QObject *webView)
{
    auto info = std::make_shared<KRWebViewInfo>();
    info->setWebView(webView);
    info->setCanBeConvertedToHTMLWithEmbeddedImages(false);
    info->setCanBeConvertedToMHTML(false);
    info->setContentDocumentInfo(documentInfo);
    return info;
}

KRDocumentInfoPtr KRDocumentInfo::makeCopy() const
{
    // Uses new because the copy constructor is protected and std::make_shared could not reach it.
    // A subclass must override this, or copy() would give back a plain KRDocumentInfo.
    return KRDocumentInfoPtr(new KRDocumentInfo(*this));
}

bool KRDocumentInfo::loadToWebView(platform::WebView *, platform::ErrorPtr *error)
{
    platform::setError(error, std::make_shared<platform::Error>(QStringLiteral("NSUnknownDomain"), 0));
    return false;
}

KRDocumentInfoPtr KRDocumentInfo::copy() const
{
    KRDocumentInfoPtr copy = makeCopy();
    // Calls this object's virtual getters and writes the answers into the copy's base fields. A
    // subclass that derives its title, such as KRAssetDocumentInfo, goes on answering the derived
    // one in the copy.
    copy->m_title = title();
    copy->m_UTI = UTI();
    copy->m_documentURLHeaders.clear();
    return copy;
}

QString KRDocumentInfo::MIMEType() const
{
    const KRUTIPtr uti = UTI();
    return uti ? uti->MIMEType() : QString();
}

void KRDocumentInfo::setMIMEType(const QString &MIMEType)
{
    // No MIME type is stored, only the type found for it. Where a subclass overrides UTI(), as
    // KRAssetDocumentInfo does while it has a photo, MIMEType() goes on following that answer.
    m_UTI = KRUTI::UTIWithMIMEType(MIMEType);
}

void KRDocumentInfo::setProperty(const QVariant &value, const QString &key)
{
    if (key.isEmpty())
        return;
    if (value.isValid())
        m_properties.insert(key, value);
    else
        m_properties.remove(key);
}

QVariant KRDocumentInfo::propertyForKey(const QString &key) const
{
    return key.isEmpty() ? QVariant() : m_properties.value(key);
}

bool KRDocumentInfo::typeIsEqual(const KRDocumentInfo &other) const
{
    return KRUTIEqual(UTI(), other.UTI());
}

QString KRDocumentInfo::description() const
{
    const std::shared_ptr<KRFile> f = file();
    const QString path = f && !f->path().isEmpty() ? f->path() : QStringLiteral("NO");
    // All eight texts go into one arg() call: in a chain of calls, a title containing "%7" would
    // be taken for a placeholder. Of the properties only the keys are listed, not the values.
    return QStringLiteral("<KRDocumentInfo %1>\nID:%2\nMIMEType:%3\nValid:%4\nTitle:%5\nContent:%6\nPath:%7\n"
                          "Properties:%8\n")
        .arg(QString::number(reinterpret_cast<quintptr>(this), 16), m_ID, MIMEType(),
            isValid() ? QStringLiteral("YES") : QStringLiteral("NO"), title(),
            documentData().isValid() ? QStringLiteral("YES") : QStringLiteral("NO"), path,
            QStringList(m_properties.keys()).join(QLatin1Char(',')));
}

void KRDocumentInfo::loadLargeThumbnailWithCompletionHandler(std::function<void(const QImage &)>) { }

QTransform KRDocumentInfo::imageTransform() const
{
    const QVariant value = propertyForKey(ImageTransformKey);
    // A missing entry or one of another type gives the identity transform.
    return value.canConvert<QTransform>() ? value.value<QTransform>() : QTransform();
}

void KRDocumentInfo::setImageTransform(const QTransform &transform)
{
    setProperty(QVariant::fromValue(transform), ImageTransformKey);
}

QRectF KRDocumentInfo::imageSelectedArea() const
{
    const QVariant value = propertyForKey(ImageSelectedAreaKey);
    // The type must match exactly, so even an integer QRect falls back to the unit rectangle.
    return value.typeId() == QMetaType::QRectF ? value.toRectF() : QRectF(0, 0, 1, 1);
}

void KRDocumentInfo::setImageSelectedArea(const QRectF &area)
{
    setProperty(area, ImageSelectedAreaKey);
}

bool KRDocumentInfo::isEdited() const
{
    return propertyForKey(EditedKey).toBool();
}
void KRDocumentInfo::setEdited(bool edited)
{
    // False is a valid QVariant, so it is stored as an entry and does not remove the key; a
    // missing key also reads as false.
    setProperty(edited, EditedKey);
}
bool KRDocumentInfo::isStandalone() const
{
    return propertyForKey(StandaloneKey).toBool();
}
void KRDocumentInfo::setStandalone(bool standalone)
{
    setProperty(standalone, StandaloneKey);
}

QString KRDocumentInfo::contentTitle() const
{
    // An image without a title gets a localized name; other kinds without one give an empty
    // string.
    const QString t = title();
    if (!t.isEmpty())
        return t;
    if (isImageDocumentInfo())
        return platform::localizedString(QStringLiteral("cImage"));
    return {};
}

KRImageDocumentInfo::KRImageDocumentInfo()
{
    setUTI(KRUTI::UIImageUTI());
}

namespace {
// The image document info's start-up registration.
const bool imageTypesRegistered = [] {
    // Runs during static initialization, as the constant exists only to trigger it. The function
    // itself is passed, not its result, so the type object is not requested at this point.
    KRUTIGroup::registerImageUTI(&KRUTI::UIImageUTI);
    KRUTIGroup::registerPrintableUTI(&KRUTI::UIImageUTI);
    return true;
}();
} // namespace
