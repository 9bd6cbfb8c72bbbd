/*
 * Registers the PDF content class during static initialisation, as a MIME type test paired with a
 * factory.
 */
#include "KRPDFDocumentContent.h"

namespace {

const bool registeredKRPDFDocumentContent = [] {
    KRWebContent::registerWebContentClass(
        { QStringLiteral("KRPDFDocumentContent"), &KRPDFDocumentContent::acceptsMIMEType,
            [](const platform::HTTPURLResponsePtr &response, const std::optional<platform::URLRequest> &request)
                -> KRWebContentPtr { return std::make_shared<KRPDFDocumentContent>(response, request); } });
    return true;
}();

} // namespace

bool KRPDFDocumentContent::acceptsMIMEType(const QString &MIMEType)
{
    // The whole string must match: "Application/PDF" passes, a type followed by parameters does
    // not.
    return MIMEType.compare(QLatin1String("application/pdf"), Qt::CaseInsensitive) == 0;
}
