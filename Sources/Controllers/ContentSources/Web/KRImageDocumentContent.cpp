/*
 * Registers the image content class while the program's static objects are initialised, pairing a
 * MIME type test with a factory that builds shared content from a response and an optional
 * request.
 */
#include "KRImageDocumentContent.h"

#include "foundation/MIMETypeStringExtension.h"

namespace {

const bool registeredKRImageDocumentContent = [] {
    KRWebContent::registerWebContentClass(
        { QStringLiteral("KRImageDocumentContent"), &KRImageDocumentContent::acceptsMIMEType,
            [](const platform::HTTPURLResponsePtr &response, const std::optional<platform::URLRequest> &request)
                -> KRWebContentPtr { return std::make_shared<KRImageDocumentContent>(response, request); } });
    return true;
}();

} // namespace

bool KRImageDocumentContent::acceptsMIMEType(const QString &MIMEType)
{
    return MPMIMETypeStringExtension::documentTypeFromMIMEType(MIMEType) == MPDocumentTypeImage;
}
