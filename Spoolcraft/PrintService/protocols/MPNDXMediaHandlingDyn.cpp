/*
 * Reads the input trays from the printer's XML and keeps bin, media type and size in the printer's
 * own words. MPNDXNameMatcher::matchedTrayInfoForNDXTrayInfo turns such a tray into the names used
 * elsewhere.
 */
#include "MPNDXMediaHandlingDyn.h"

std::shared_ptr<MPNDXTrayInfo> MPNDXTrayInfo::createWithXMLCoder(MPXMLCoder &coder)
{
    auto tray = std::make_shared<MPNDXTrayInfo>();
    tray->m_trayName = coder.decodeStringForKey(QStringLiteral("InputBin"));
    tray->m_mediaType = coder.decodeStringForKey(QStringLiteral("MediaType"));
    tray->m_mediaSize = coder.decodeStringForKey(QStringLiteral("MediaSizeName"));
    return tray;
}

std::shared_ptr<MPNDXMediaHandlingDyn> MPNDXMediaHandlingDyn::createWithXMLCoder(MPXMLCoder &coder)
{
    auto media = std::make_shared<MPNDXMediaHandlingDyn>();
    media->m_trayInfos = coder.decodeArrayOfObjectsOfClass<MPNDXTrayInfo>(QStringLiteral("InputTray"));
    return media;
}
