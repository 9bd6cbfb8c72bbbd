#pragma once

#include <QtCore/QString>

#include <memory>

class KREmailMessageBase;
namespace platform {
class WebView;
}

// A printable form of a message (an HTML or a text page). The page and text builders are there
// from the start; others may register by MIME type.
class KREmailMessageRepresentation
{
public:
    virtual ~KREmailMessageRepresentation() = default;
    // Releases what the representation made (its files); called when its message goes.
    virtual void invalidate() { }
    virtual void loadToWebView(platform::WebView *) { }
};
using KREmailMessageRepresentationPtr = std::shared_ptr<KREmailMessageRepresentation>;

class KREmailMessageRepresentationBuilder
{
public:
    virtual ~KREmailMessageRepresentationBuilder() = default;
    virtual KREmailMessageRepresentationPtr buildRepresentationForEmailMessage(KREmailMessageBase &message) = 0;

    // The builder registered for the MIME type; null when none.
    static std::shared_ptr<KREmailMessageRepresentationBuilder> builderForMIMEType(const QString &MIMEType);
    static void registerBuilder(const QString &MIMEType, std::shared_ptr<KREmailMessageRepresentationBuilder> builder);
};
