#pragma once

#include "documents/DocumentInfos/KRDocumentInfo.h"
#include "foundation/KRAutoremovableFile.h"

#include <mutex>

// A document in a local file.
class KRFileDocumentInfo : public KRDocumentInfo
{
public:
    KRFileDocumentInfo() = default;

    std::shared_ptr<KRFile> file() const override { return m_file; }
    void setFile(const std::shared_ptr<KRFile> &file) { m_file = file; }
    std::shared_ptr<KRFile> linkFile() const override { return m_linkFile; }
    platform::ErrorPtr fileLoadingError() const
    {
        std::lock_guard lock(m_fileLoadingErrorMutex);
        return m_fileLoadingError;
    }

    QString title() const override;
    KRUTIPtr UTI() const override;
    bool isValid() const override;
    bool isFileDocumentInfo() const override { return true; }
    bool isImageDocumentInfo() const override;
    QImage UIImage() const override;
    // Decodes the image file on any thread; it holds the file, not this document info.
    std::function<QImage()> imageContentLoader() const override;
    QImage thumbnail() const override { return UIImage(); }
    QSizeF imageSize() const override;
    int imageOrientation() const override;
    QSizeF DPI() const override;
    bool isEncrypted() const override;
    quint64 numberOfPages() const override;
    bool canBeLoadedToWebView() const override { return true; }
    // Plain text as data in its detected encoding, HTML as a string with the base "about:blank",
    // anything else (and text too large to be handed over inline) by its file address.
    bool loadToWebView(platform::WebView *webView, platform::ErrorPtr *error = nullptr) override;

    // The image file's properties, cached in the property "imageSourceProperties".
    QVariantMap imageSourceProperties() const;

    // Gives the file a name that tells its type, for showing it in a web view: a hard link named
    // after the title in a private folder of this document info (under the caches folder, else the
    // temporary one; a copy where neither takes the link), removed with it. Files elsewhere are
    // never touched. False, with the reason, when nothing could be made; nothing to do is no
    // failure.
    bool setupLinkedDocument(platform::ErrorPtr *error = nullptr);
    void removeLinkedDocument()
    {
        m_linkFile.reset();
        m_linkFolder.reset();
    }

protected:
    KRFileDocumentInfo(const KRFileDocumentInfo &other);
    KRDocumentInfoPtr makeCopy() const override { return KRDocumentInfoPtr(new KRFileDocumentInfo(*this)); }
    // The stored type, else the type of the file's extension.
    KRUTIPtr fileDocumentUTI() const;
    KRUTIPtr fileExtensionUTI() const;

private:
    std::shared_ptr<KRFile> m_file;
    std::shared_ptr<KRFile> m_linkFile;
    // The private folder of the link; removing it removes the link.
    std::shared_ptr<KRAutoremovableFile> m_linkFolder;
    // Written by every decode, which the rendering thread, the thumbnail queue and the interface
    // thread may run at once on one document info.
    mutable std::mutex m_fileLoadingErrorMutex;
    mutable platform::ErrorPtr m_fileLoadingError;
};
