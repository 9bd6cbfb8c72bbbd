/*
 * Inherits the base constructors and adds a MIME type test.
 */
#pragma once

#include "KRWebDocumentContent.h"

// A PDF download.
class KRPDFDocumentContent : public KRWebDocumentContent
{
public:
    using KRWebDocumentContent::KRWebDocumentContent;

    static bool acceptsMIMEType(const QString &MIMEType);
};
