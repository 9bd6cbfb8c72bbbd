/*
 * Holds the input trays a printer reports: the media record owns a list of tray records, each with
 * three texts.
 */
#pragma once

#include "MPNDXTree.h"

#include <QtCore/QList>

#include <optional>

// One input tray in the printer's own names.
class MPNDXTrayInfo : public MPNDXRecord
{
public:
    static std::shared_ptr<MPNDXTrayInfo> createWithXMLCoder(MPXMLCoder &coder);
    // Its meaning depends on the printer model: MPNDXNameMatcher needs the model name to translate
    // it, while type and size are translated without one.
    QString trayName() const { return m_trayName; }
    QString mediaType() const { return m_mediaType; }
    QString mediaSize() const { return m_mediaSize; }

private:
    QString m_trayName;
    QString m_mediaType;
    QString m_mediaSize;
};

using MPNDXTrayInfoPtr = std::shared_ptr<MPNDXTrayInfo>;

class MPNDXMediaHandlingDyn : public MPNDXRecord
{
public:
    static QString resourceType() { return QStringLiteral("ndx:nqNdxMediaHandlingDyn"); }
    static std::shared_ptr<MPNDXMediaHandlingDyn> createWithXMLCoder(MPXMLCoder &coder);
    // Absent without "InputTray" elements.
    const std::optional<QList<MPNDXTrayInfoPtr>> &trayInfos() const { return m_trayInfos; }

private:
    std::optional<QList<MPNDXTrayInfoPtr>> m_trayInfos;
};

using MPNDXMediaHandlingDynPtr = std::shared_ptr<MPNDXMediaHandlingDyn>;
