#pragma once

#include <QtCore/QString>
#include <QtCore/QVariantMap>

// The record a browser attaches to each service it reports: the owner ID (the browser's class
// name) and the search information the browser fills in.
class KRPrintServiceOwner
{
public:
    explicit KRPrintServiceOwner(const QString &printServiceOwnerID)
        : m_printServiceOwnerID(printServiceOwnerID)
    { }

    QString printServiceOwnerID() const { return m_printServiceOwnerID; }
    QVariantMap &searchInfo() { return m_searchInfo; }
    const QVariantMap &searchInfo() const { return m_searchInfo; }

    // Owners are equal by owner ID.
    bool isEqual(const KRPrintServiceOwner &other) const
    {
        return m_printServiceOwnerID == other.m_printServiceOwnerID;
    }
    QString description() const;

private:
    QString m_printServiceOwnerID;
    QVariantMap m_searchInfo;
};
