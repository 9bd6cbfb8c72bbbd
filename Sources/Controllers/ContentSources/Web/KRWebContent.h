#pragma once

#include "foundation/KRFile.h"
#include "platform/HTTPURLResponse.h"
#include "platform/URLRequest.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <memory>
#include <optional>

class KRWebContent;
using KRWebContentPtr = std::shared_ptr<KRWebContent>;

// One class of the family as the registry keeps it.
struct KRWebContentClass
{
    using Factory = std::function<KRWebContentPtr(
        const platform::HTTPURLResponsePtr &response, const std::optional<platform::URLRequest> &request)>;

    QString name;
    std::function<bool(const QString &MIMEType)> acceptsMIMEType;
    Factory create;
};

// What one HTTP response delivered while it downloads: the body is collected by the class chosen
// for the response's MIME type; afterwards the content tells its address, type, size, title and the
// file ready for printing. Used on the thread whose run loop delivers the download.
class KRWebContent
{
public:
    virtual ~KRWebContent();

    // Classes register from their own source files; a class without a name or functions is ignored.
    static void registerWebContentClass(const KRWebContentClass &contentClass);
    static QList<KRWebContentClass> webContentClassesCatalog();
    static std::optional<KRWebContentClass> contentsClassForMIMEType(const QString &MIMEType);
    // Null without a response.
    static KRWebContentPtr contentsForURLResponse(
        const platform::HTTPURLResponsePtr &response, const std::optional<platform::URLRequest> &request);
    // A present address whose absolute form is neither empty nor "about:blank".
    static bool isURLValid(const QUrl &URL);
    // The name a response's body is saved under: the Content-Disposition name, else the last path
    // component, else the host; with the MIME type's extension when it has none of its own. Always
    // one plain file name.
    static QString suggestedFileNameForResponse(const platform::HTTPURLResponse &response);

    virtual void appendData(const QByteArray &data);
    virtual void closeDataStream();

    virtual platform::HTTPURLResponsePtr response() const { return {}; }
    virtual std::optional<platform::URLRequest> request() const { return std::nullopt; }
    virtual QUrl URL() const;
    virtual QString MIMEType() const { return {}; }
    virtual QString suggestedFileName() const;

    virtual QString title() const { return {}; }
    virtual qint64 expectedContentLength() const { return -1; }
    virtual qint64 receivedDataLength() const { return 0; }
    // The download should stop now and count as complete.
    virtual bool readyLoadToWebView() const { return false; }
    // An address to load instead of completing.
    virtual QUrl redirectHTMLURL() const { return {}; }
    // The received document, ready for printing.
    virtual KRFilePtr preparedDocumentFile() const { return {}; }
};
