/*
 * Makes a warning from a title and a message, directly or as a shared object, and compares two by
 * those texts; type, button titles and hidden mark do not count.
 */
#include "KRPrintProgressWarningInfo.h"

KRPrintProgressWarningInfo::KRPrintProgressWarningInfo(QString title, QString message)
    : m_title(std::move(title))
    , m_message(std::move(message))
{ }

std::shared_ptr<KRPrintProgressWarningInfo> KRPrintProgressWarningInfo::printProgressWarningInfoWithTitle(
    const QString &title, const QString &message)
{
    return std::make_shared<KRPrintProgressWarningInfo>(title, message);
}

bool KRPrintProgressWarningInfo::isEqual(const KRPrintProgressWarningInfo &other) const
{
    return typeid(*this) == typeid(other) && m_title == other.m_title && m_message == other.m_message;
}
