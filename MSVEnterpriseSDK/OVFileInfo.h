#pragma once

#include "OVModelProperty.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <memory>
#include <optional>

// One file of a job as the service reports it.
class OVFileInfo
{
public:
    // Upload percent: 100 for a file without status or "ACCEPTED", else the stored value capped
    // at 100.
    double progress() const;
    void setProgress(std::optional<double> progress) { m_progress = progress; }

    OV_PROPERTY(std::optional<double>, fileId, setFileId)
    OV_PROPERTY(QString, fileReleaseType, setFileReleaseType)
    // "PARTIAL" still to upload, "ACCEPTED" fully received.
    OV_PROPERTY(QString, status, setStatus)
    OV_PROPERTY(QDateTime, receivedAt, setReceivedAt)
    // Bytes, as decimal text.
    OV_PROPERTY(QString, fileSize, setFileSize)
    OV_PROPERTY(QString, ranges, setRanges)
    OV_PROPERTY(QString, settings, setSettings)
    OV_PROPERTY(QString, data, setData)
    OV_PROPERTY(QString, name, setName)

private:
    std::optional<double> m_progress = 0.0;
};

using OVFileInfoPtr = std::shared_ptr<OVFileInfo>;
