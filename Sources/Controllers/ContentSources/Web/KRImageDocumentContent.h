#pragma once

#include "KRWebDocumentContent.h"

// An image download: any type the document-type table calls an image.
class KRImageDocumentContent : public KRWebDocumentContent
{
public:
    using KRWebDocumentContent::KRWebDocumentContent;

    static bool acceptsMIMEType(const QString &MIMEType);
};
