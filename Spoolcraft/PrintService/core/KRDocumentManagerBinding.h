#pragma once

#include "GBPrintService.h"
#include "GBPrintableContent.h"

#include "platform/Error.h"

#include <QtCore/QList>
#include <QtCore/QSizeF>
#include <QtGui/QTransform>

#include <functional>
#include <memory>

class GBPrintInfo;
class KRDocumentManagerBinding;

// A document the user chose to print, as the documents subsystem describes it. It answers the
// printable content protocols, so a loaded one is handed to a printer as it is.
class KRDocumentInfoBinding : public virtual GBImagePrintableContent, public virtual GBFilePrintableContent
{
public:
    virtual bool isValid() const = 0;
    virtual QString MIMEType() const = 0;
    virtual quint64 numberOfPages() const = 0;
    virtual QString title() const = 0;
    // Whether its type is PDF, or an image type.
    virtual bool isPDFUTI() const = 0;
    virtual bool isImageUTI() const = 0;
    // The user's placement of an image document; the zero transform for none.
    virtual QTransform imageTransform() const = 0;

    // What the report of a printed job tells about the document; empty until the documents
    // subsystem answers. The type's preferred file name extension, null when it has none.
    virtual QString UTIFileNameExtension() const { return {}; }
    // A live web view, or a saved page kept as a folder of HTML.
    virtual bool isWebContentUTI() const { return false; }
    virtual bool isImageDocumentInfo() const { return false; }
    virtual QSizeF imageSize() const { return {}; }
    // Dots per inch across and down; zero when unknown.
    virtual QSizeF DPI() const { return {}; }
    virtual std::shared_ptr<KRFile> file() const { return nullptr; }
    // Makes what imageContent answers, on any thread, for an image that is slow to make (a photo
    // decoded whole); empty when imageContent is cheap or must be read on the main thread.
    virtual std::function<QImage()> imageContentLoader() const { return {}; }
};

using KRDocumentInfoBindingPtr = std::shared_ptr<KRDocumentInfoBinding>;

// What a document manager tells the one who loads through it; expected on the main thread.
class KRDocumentManagerBindingDelegate
{
public:
    virtual ~KRDocumentManagerBindingDelegate() = default;
    virtual void documentManagerDidChangeState(KRDocumentManagerBinding *manager, const QString &state)
    {
        Q_UNUSED(manager);
        Q_UNUSED(state);
    }
    virtual void documentManagerDidLoadDocument(
        KRDocumentManagerBinding *manager, const KRDocumentInfoBindingPtr &document, const KRDocumentInfoBindingPtr &documentInfo)
    {
        Q_UNUSED(manager);
        Q_UNUSED(document);
        Q_UNUSED(documentInfo);
    }
    // Domain "KRDocumentManagerErrorDomain": code 0 when loading failed, -1 when spooling failed.
    virtual void documentManagerDidFailWithError(KRDocumentManagerBinding *manager, const platform::ErrorPtr &error)
    {
        Q_UNUSED(manager);
        Q_UNUSED(error);
    }
};

// Loads and spools the documents of one print request, one at a time. The documents subsystem
// provides it by installing a factory at start-up; until then no manager can be made.
class KRDocumentManagerBinding
{
public:
    using Factory = std::function<std::shared_ptr<KRDocumentManagerBinding>(
        const QList<KRDocumentInfoBindingPtr> &documentInfos, const std::shared_ptr<GBPrintInfo> &printInfo)>;

    virtual ~KRDocumentManagerBinding() = default;

    // Answers the factory it replaces, for whoever puts it back.
    static Factory setFactory(Factory factory);
    // Null while no factory is installed.
    static std::shared_ptr<KRDocumentManagerBinding> create(
        const QList<KRDocumentInfoBindingPtr> &documentInfos, const std::shared_ptr<GBPrintInfo> &printInfo);

    static const QString ErrorDomain; // "KRDocumentManagerErrorDomain"

    virtual void setDelegate(KRDocumentManagerBindingDelegate *delegate) = 0;
    virtual void cancel() = 0;
    virtual void load() = 0;
    virtual quint64 numberOfDocumentInfos() const = 0;
    virtual QList<KRDocumentInfoBindingPtr> documentInfos() const = 0;
    virtual KRDocumentInfoBindingPtr documentInfoAtIndex(quint64 index) const = 0;
    virtual void setCurrentDocumentInfo(const KRDocumentInfoBindingPtr &info) = 0;
    // The preview job of a one-document request for the current service, or null; and whether
    // that job can be printed as it stands.
    virtual GBPrintService::PreviewJobPtr previewJob() const = 0;
    virtual bool isPreviewJobCanBePrinted() const = 0;
};
