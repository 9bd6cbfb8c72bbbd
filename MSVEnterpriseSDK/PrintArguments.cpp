/*
 * Finds the files of a print by ID or name and builds the parameter text of its create request.
 * The two lookups differ in when the name counts. The timestamp alone is guarded by a mutex; the
 * other fields are read without one, so they must not be changed while another thread reads them.
 */
#include "PrintArguments.h"

#include "OVUser.h"
#include "StringHelper.h"

#include "platform/Scheduler.h"

QDateTime PrintArguments::timestamp() const
{
    QMutexLocker lock(&m_timestampMutex);
    return m_timestamp;
}

void PrintArguments::setTimestamp(const QDateTime &timestamp)
{
    QMutexLocker lock(&m_timestampMutex);
    m_timestamp = timestamp;
}

OVPrintableContentPtr PrintArguments::getPrintableContentWithId(std::optional<double> fileId, const QString &name) const
{
    for (const OVPrintableContentPtr &content : m_files) {
        if (!content)
            continue;
        // Once an ID is asked for, the name is not tried, even for contents without an ID. IDs are
        // compared without their fraction, so 7.0 matches 7.9.
        if (fileId) {
            if (content->fileId() && qint64(*content->fileId()) == qint64(*fileId))
                return content;
        } else if (!name.isEmpty() && content->fileName().compare(name, Qt::CaseInsensitive) == 0) {
            return content;
        }
    }
    return nullptr;
}

OVPrintableContentPtr PrintArguments::matchingContent(std::optional<double> fileId, const QString &name) const
{
    for (const OVPrintableContentPtr &content : m_files) {
        if (!content)
            continue;
        // The name decides as soon as either side lacks an ID. Asked for ID 7 and "a.pdf", a
        // content "A.pdf" without an ID matches here but not in getPrintableContentWithId(). The
        // first match in list order wins, so such a name match can come before a later equal ID.
        if (fileId && content->fileId()) {
            if (qint64(*content->fileId()) == qint64(*fileId))
                return content;
        } else if (!name.isEmpty() && content->fileName().compare(name, Qt::CaseInsensitive) == 0) {
            return content;
        }
    }
    return nullptr;
}

QString PrintArguments::getFullQueryString(qint32 accountType) const
{
    QStringList parameters;
    // A print without a valid timestamp is stamped with the scheduler's current time.
    const QDateTime when = timestamp().isValid() ? timestamp() : platform::Scheduler::current().now();
    parameters << QStringLiteral("timestamp=") + StringHelper::stringForJavaTimestampFromDate(when);
    parameters << QStringLiteral("delivery=1");
    // Coordinates go out only as a pair, and the accuracy only with them. 47.37 is written as
    // "47.370000"; an accuracy of 12.7 becomes 12.
    if (m_latitude && m_longitude) {
        parameters << QString::asprintf("latitude=%f", *m_latitude) << QString::asprintf("longitude=%f", *m_longitude);
        if (m_accuracy)
            parameters << QString::asprintf("accuracy=%d", qint32(*m_accuracy));
    }
    if (!m_label.isEmpty())
        parameters << QStringLiteral("label=") + StringHelper::stringUrlEncoded(m_label);
    if (!m_desc.isEmpty())
        parameters << QStringLiteral("desc=") + StringHelper::stringUrlEncoded(m_desc);
    if (m_accepted > 0)
        parameters << QStringLiteral("accepted=%1").arg(m_accepted);
    if (m_service)
        parameters << QStringLiteral("hash=") + StringHelper::stringUrlEncoded(m_service->serviceHash());

    QStringList entries;
    for (const OVPrintableContentPtr &content : m_files) {
        if (!content)
            continue;
        // A public user's file of 1024 bytes with ID 7 gives "a.pdf"/1024/i7, the quotes included.
        // An unknown size counts as 0, and a missing ID leaves a bare "/i".
        QString entry = QStringLiteral("\"%1\"/%2").arg(content->fileName()).arg(content->getFileSize().value_or(0));
        if (accountType == OVUser::PublicAccount)
            entry
                += QStringLiteral("/i") + (content->fileId() ? QString::number(qint64(*content->fileId())) : QString());
        entries << entry;
    }
    // The joined list is encoded as a whole, its quotes, slashes and commas with it. The parameter
    // is present even when there are no files.
    parameters << QStringLiteral("filenames=") + StringHelper::stringUrlEncoded(entries.join(QLatin1Char(',')));
    // Appended as it stands, without the encoding the label and description get.
    if (!m_settings.isEmpty())
        parameters << QStringLiteral("settings=") + m_settings;
    if (!m_password.isEmpty())
        parameters << QStringLiteral("password=") + StringHelper::stringUrlEncoded(m_password);
    return parameters.join(QLatin1Char('&'));
}
