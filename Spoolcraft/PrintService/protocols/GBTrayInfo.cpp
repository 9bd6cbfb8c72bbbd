/*
 * Holds the names that describe a tray and the list of a printer's trays, with text forms for
 * both. The texts include the object's address in hexadecimal, so equal trays print differently.
 */
#include "GBTrayInfo.h"

#include <QtCore/QStringList>

namespace {

// Only a null string is replaced; an empty one stays empty.
QString orNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("(null)") : text;
}

} // namespace

GBTrayInfo::GBTrayInfo(const QString &paperTray, const QString &mediaType, const QString &paperOptionName)
    : m_paperTray(paperTray)
    , m_mediaType(mediaType)
    , m_paperOptionName(paperOptionName)
{ }

QString GBTrayInfo::description() const
{
    return QStringLiteral("<GBTrayInfo: %1>: {paperSource: %2, mediaType: %3, mediaSize: %4}")
        .arg(quintptr(this), 0, 16)
        .arg(orNull(m_paperTray), orNull(m_mediaType), orNull(m_paperOptionName));
}

GBTrayState::GBTrayState(const QList<GBTrayInfoPtr> &trayInfos)
    : m_trayInfos(trayInfos)
{ }

QString GBTrayState::description() const
{
    QStringList trays;
    // Entries are dereferenced directly, so the list must hold no null pointers.
    for (const auto &info : m_trayInfos)
        trays << info->description();
    return QStringLiteral("<GBTrayState: %1>: {trays: (%2)}")
        .arg(quintptr(this), 0, 16)
        .arg(trays.join(QStringLiteral(", ")));
}
