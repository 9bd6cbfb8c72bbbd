#pragma once

#include "documents/DocumentInfos/KRDocumentInfo.h"

// The small and large type icons of documents. Size class 2 is the large icon; any other the small.
class KRDocumentInfoThumbnailFactory
{
public:
    static QString imageNameForDocumentInfo(const KRDocumentInfo &documentInfo, int sizeClass);
    static QString imageNameForDocumentType(unsigned int documentType, int sizeClass);
    // The bundle image of that name; null when it is missing.
    static QImage imageForDocumentInfo(const KRDocumentInfo &documentInfo, int sizeClass);
    static QImage imageForDocumentType(unsigned int documentType, int sizeClass);
};
