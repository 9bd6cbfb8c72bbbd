#pragma once

#include "Spoolcraft/PrintService/core/GBPrintableContent.h"
#include "Spoolcraft/PrintService/core/KRDocumentManagerBinding.h"
#include "documents/Types/KRUTI.h"
#include "platform/Error.h"

#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QVariantMap>
#include <QtGui/QImage>
#include <QtGui/QTransform>

#include "foundation/GBDelegateMultiplexer.h"

#include <functional>
#include <memory>

namespace platform {
class WebView;
}

class KRDocumentInfo;
using KRDocumentInfoPtr = std::shared_ptr<KRDocumentInfo>;

// Told after a document info's validity changed, on the thread that changed it (the main one).
class KRDocumentInfoValidObserver
{
public:
    virtual ~KRDocumentInfoValidObserver() = default;
    virtual void documentInfoValidDidChange(KRDocumentInfo *documentInfo) = 0;
};

// One document the user previews or prints: identity, type, title and content. Every kind query
// is answered by the base class, so any document info can be asked anything.
class KRDocumentInfo : public KRDocumentInfoBinding
{
public:
    // What the print job processor asks of a document's type.
    bool isPDFUTI() const override
    {
        const KRUTIPtr type = UTI();
        return type && type->isPDFUTI();
    }
    bool isImageUTI() const override
    {
        const KRUTIPtr type = UTI();
        return type && type->isImageUTI();
    }
    QString UTIFileNameExtension() const override
    {
        const KRUTIPtr type = UTI();
        return type ? type->fileNameExtension() : QString();
    }
    bool isWebContentUTI() const override
    {
        const KRUTIPtr type = UTI();
        return type && (type->isUIWebViewUTI() || type->isDirectoryHTMLUTI());
    }

    // Property keys shared with the preview, the print settings and the printing core.
    static inline const QString WebViewKey = QStringLiteral("webView");
    static inline const QString ImageTransformKey = QStringLiteral("imageTransform");
    static inline const QString ImageSelectedAreaKey = QStringLiteral("imageSelectedArea");
    static inline const QString EditedKey = QStringLiteral("edited");
    static inline const QString StandaloneKey = QStringLiteral("standalone");
    static inline const QString ImageSourcePropertiesKey = QStringLiteral("imageSourceProperties");

    KRDocumentInfo();
    ~KRDocumentInfo() override;

    static KRDocumentInfoPtr documentInfo();
    static KRDocumentInfoPtr documentInfoWithUIImage(const QImage &image);
    static KRDocumentInfoPtr documentInfoWithFile(const std::shared_ptr<KRFile> &file);
    static KRDocumentInfoPtr documentInfoWithURL(const QUrl &URL);
    // A live web view info showing the document, with both conversions off.
    static KRDocumentInfoPtr documentInfoWithDocumentInfo(const KRDocumentInfoPtr &documentInfo, QObject *webView);

    // A new object of the same class with the same ID; derived title and type become stored
    // ones; properties are shared values. Request headers are not copied.
    virtual KRDocumentInfoPtr copy() const;

    const QString &ID() const { return m_ID; }
    void setID(const QString &ID) { m_ID = ID; }
    QString title() const override { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    virtual KRUTIPtr UTI() const { return m_UTI; }
    void setUTI(const KRUTIPtr &uti) { m_UTI = uti; }
    QString MIMEType() const override;
    void setMIMEType(const QString &MIMEType);
    const QVariantMap &documentURLHeaders() const { return m_documentURLHeaders; }
    void setDocumentURLHeaders(const QVariantMap &headers) { m_documentURLHeaders = headers; }

    QVariantMap &mutableProperties() { return m_properties; }
    const QVariantMap &properties() const { return m_properties; }
    // An invalid value removes the entry; an empty key does nothing.
    void setProperty(const QVariant &value, const QString &key);
    virtual QVariant propertyForKey(const QString &key) const;

    bool typeIsEqual(const KRDocumentInfo &other) const;
    QString description() const;

    // Kind queries.
    bool isValid() const override { return false; }
    // Observers of "valid" (not retained; an observer removes itself). A copy starts with none.
    void addValidObserver(KRDocumentInfoValidObserver *observer) { m_validObservers.list.addDelegate(observer); }
    void removeValidObserver(KRDocumentInfoValidObserver *observer) { m_validObservers.list.removeDelegate(observer); }
    virtual bool isMemoryDocumentInfo() const { return false; }
    virtual QVariant documentData() const { return {}; }
    virtual bool isFileDocumentInfo() const { return false; }
    std::shared_ptr<KRFile> file() const override { return nullptr; }
    virtual std::shared_ptr<KRFile> linkFile() const { return nullptr; }
    bool isImageDocumentInfo() const override { return false; }
    virtual QImage UIImage() const { return {}; }
    virtual QImage thumbnail() const { return {}; }
    QSizeF imageSize() const override { return {}; }
    virtual int imageOrientation() const { return 0; }
    QSizeF DPI() const override { return {}; }
    virtual bool isRemoteDocumentInfo() const { return false; }
    virtual QUrl documentURL() const { return {}; }
    virtual bool isLoaded() const { return false; }
    virtual bool hasLargeThumbnail() const { return false; }
    virtual bool isEncrypted() const { return false; }
    quint64 numberOfPages() const override { return 0; }
    virtual bool canBeLoadedToWebView() const { return false; }
    // Shows the document in the web view; the load ends through the view's delegate. Here: an
    // error of domain "NSUnknownDomain", code 0, and false.
    virtual bool loadToWebView(platform::WebView *webView, platform::ErrorPtr *error = nullptr);
    // Saved and live web pages answer whether they may become one HTML file with embedded images.
    virtual bool canBeConvertedToHTMLWithEmbeddedImages() const { return false; }
    // Does nothing here; kinds with a large thumbnail load it.
    virtual void loadLargeThumbnailWithCompletionHandler(std::function<void(const QImage &)> handler);

    // Image edit state, kept in the properties.
    QTransform imageTransform() const override;
    void setImageTransform(const QTransform &transform);
    QRectF imageSelectedArea() const;
    void setImageSelectedArea(const QRectF &area);
    bool isEdited() const;
    void setEdited(bool edited);
    bool isStandalone() const;
    void setStandalone(bool standalone);

    // Printable content.
    QString contentTitle() const override;
    bool isImagePrintableContent() const override { return isImageDocumentInfo(); }
    QImage imageContent() const override { return UIImage(); }
    QTransform imageContentTransform() const override { return imageTransform(); }
    QRectF selectedImageArea() const override { return imageSelectedArea(); }
    bool isFilePrintableContent() const override { return isFileDocumentInfo(); }
    QString contentMIMEType() const override { return MIMEType(); }
    std::shared_ptr<KRFile> contentFile() const override { return file(); }

protected:
    KRDocumentInfo(const KRDocumentInfo &other);
    // Subclasses copy their own fields into a copy the base made of them.
    virtual KRDocumentInfoPtr makeCopy() const;
    // Kinds whose validity can change tell the observers of "valid".
    void notifyValidDidChange()
    {
        m_validObservers.list.makeDelegatesPerform(&KRDocumentInfoValidObserver::documentInfoValidDidChange, this);
    }

private:
    // Observers belong to one object: copies do not take them.
    struct ValidObservers
    {
        ValidObservers() = default;
        ValidObservers(const ValidObservers &) { }
        ValidObservers &operator=(const ValidObservers &) { return *this; }
        GBDelegateMultiplexer<KRDocumentInfoValidObserver> list;
    };

    QString m_ID;
    QString m_title;
    KRUTIPtr m_UTI;
    QVariantMap m_documentURLHeaders;
    QVariantMap m_properties;
    ValidObservers m_validObservers;
};

Q_DECLARE_METATYPE(KRDocumentInfoPtr)
