#pragma once

#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QString>

#include <memory>

// One tray in the system's own names; every field may be empty.
class GBTrayInfo
{
public:
    GBTrayInfo(const QString &paperTray, const QString &mediaType, const QString &paperOptionName);

    // "main-tray" or "photo-tray".
    const QString &paperTray() const { return m_paperTray; }
    // "plain-paper", "photo-paper" or "automatic".
    const QString &mediaType() const { return m_mediaType; }
    // A paper option name such as "na-letter", or "unknown".
    const QString &paperOptionName() const { return m_paperOptionName; }

    QString description() const;

private:
    QString m_paperTray;
    QString m_mediaType;
    QString m_paperOptionName;
};

using GBTrayInfoPtr = std::shared_ptr<const GBTrayInfo>;

// The printer's trays in the order it lists them.
class GBTrayState
{
public:
    explicit GBTrayState(const QList<GBTrayInfoPtr> &trayInfos);
    const QList<GBTrayInfoPtr> &trayInfos() const { return m_trayInfos; }
    QString description() const;

private:
    QList<GBTrayInfoPtr> m_trayInfos;
};

using GBTrayStatePtr = std::shared_ptr<const GBTrayState>;

Q_DECLARE_METATYPE(GBTrayStatePtr)
