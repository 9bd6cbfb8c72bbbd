#include "GBCloudPrintPrinterReferences.h"

#include "foundation/StringExtension.h"

QString GBCloudPrintPrinterReferences::entryPoint() const
{
    if (m_printerEmail.isEmpty())
        return GBCloudPrintObject::entryPoint();
    // Escaped, so that "+" does not arrive as a blank and "&" or "#" cannot change the query.
    const QString email = MPExtension::persentEncodedString(m_printerEmail);
    if (email.isNull())
        return {};
    return classEntryPoint() + QStringLiteral("?emailid=") + email;
}
