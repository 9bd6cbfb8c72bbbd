#pragma once

#include "OVPrintableContent.h"
#include "OVService.h"
#include "Task.h"

#include <QtCore/QDateTime>
#include <QtCore/QMutex>

// What one print sends: the location, the files and the job's parameters.
class PrintArguments : public TaskArguments
{
public:
    const OVServicePtr &service() const { return m_service; }
    void setService(const OVServicePtr &service) { m_service = service; }
    QDateTime timestamp() const;
    void setTimestamp(const QDateTime &timestamp);
    const QString &label() const { return m_label; }
    void setLabel(const QString &label) { m_label = label; }
    const QString &desc() const { return m_desc; }
    void setDesc(const QString &desc) { m_desc = desc; }
    // 1 when the user accepted the directory's disclaimer.
    qint32 accepted() const { return m_accepted; }
    void setAccepted(qint32 accepted) { m_accepted = accepted; }
    const std::optional<double> &latitude() const { return m_latitude; }
    void setLatitude(std::optional<double> latitude) { m_latitude = latitude; }
    const std::optional<double> &longitude() const { return m_longitude; }
    void setLongitude(std::optional<double> longitude) { m_longitude = longitude; }
    const std::optional<double> &accuracy() const { return m_accuracy; }
    void setAccuracy(std::optional<double> accuracy) { m_accuracy = accuracy; }
    const QString &hash() const { return m_hash; }
    void setHash(const QString &hash) { m_hash = hash; }
    const QList<OVPrintableContentPtr> &files() const { return m_files; }
    void setFiles(const QList<OVPrintableContentPtr> &files) { m_files = files; }
    const QString &settings() const { return m_settings; }
    void setSettings(const QString &settings) { m_settings = settings; }
    const QString &password() const { return m_password; }
    void setPassword(const QString &password) { m_password = password; }

    // With an ID, the first content with the same integer ID; without one, the first whose name
    // matches ignoring case.
    OVPrintableContentPtr getPrintableContentWithId(std::optional<double> fileId, const QString &name) const;
    // The content that stands for a job's file: when both have an ID, by equal integer IDs,
    // otherwise by the name ignoring case, as the create step matches them.
    OVPrintableContentPtr matchingContent(std::optional<double> fileId, const QString &name) const;
    // The form-encoded parameters of the create request; a public user's files carry their IDs.
    QString getFullQueryString(qint32 accountType) const;

private:
    OVServicePtr m_service;
    mutable QMutex m_timestampMutex;
    QDateTime m_timestamp;
    QString m_label;
    QString m_desc;
    qint32 m_accepted = 0;
    std::optional<double> m_latitude;
    std::optional<double> m_longitude;
    std::optional<double> m_accuracy;
    QString m_hash;
    QList<OVPrintableContentPtr> m_files;
    QString m_settings;
    QString m_password;
};
