#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <memory>

// The objects of the enterprise print SDK that the job history reads. The print-location
// subsystem makes and fills them; they carry no behaviour of their own here.

// The SDK's user; account type 0 is a public user, 1 an enterprise user.
class OVUser
{
public:
    virtual ~OVUser() = default;
    qint64 accountType() const { return m_accountType; }
    void setAccountType(qint64 type) { m_accountType = type; }

private:
    qint64 m_accountType = 0;
};

struct OVFileInfo
{
    qint64 fileId = 0;
    QString name;
};

struct OVServiceInfo
{
    QString name;
    QVariant geoLatitude;
    QVariant geoLongitude;
};

class OVJob
{
public:
    // Status codes of the SDK.
    enum StatusCode : qint64 {
        Created = 1,
        InProgress = 2,
        Processing = 3,
        Ready = 4,
        Cancelled = 10,
        Denied = 11,
        Aborted = 12,
        NotSupported = 13,
    };

    virtual ~OVJob() = default;

    QString jobId;
    QString directoryId;
    QString serviceId;
    QList<OVFileInfo> files;
    qint64 statusCode = 0;
    QDateTime timestamp;
    OVServiceInfo serviceSelected;
    QString statusMessage;
    QString detailedStatusMessage;
    QString statusLinkText;
    QString statusLinkUrl;
    QString releaseCode;
    QDateTime releaseCodeExpiration;
    QStringList messages;
    std::shared_ptr<OVUser> user;

    void setUser(const std::shared_ptr<OVUser> &newUser) { user = newUser; }
};

class OVService
{
public:
    virtual ~OVService() = default;
    QString serviceId;
    QString directoryId;
    std::shared_ptr<OVUser> user;
    QString name;
    QString display;
};

// What a print-location job of the local queue adds to its print job; the print-location
// subsystem's job class implements it.
class KRMSVPrintJob
{
public:
    virtual ~KRMSVPrintJob() = default;
    virtual std::shared_ptr<OVJob> job() const = 0;
};
