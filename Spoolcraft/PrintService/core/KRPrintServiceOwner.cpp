/*
 * Renders an owner as text, with its address in hexadecimal.
 */
#include "KRPrintServiceOwner.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

QString KRPrintServiceOwner::description() const
{
    const QString info
        = QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(m_searchInfo)).toJson(QJsonDocument::Indented));
    // One arg call fills all three places, so a "%2" inside the ID stays literal.
    return QStringLiteral("<KRPrintServiceOwner %1>\nprintServiceOwnerID: %2\nsearchInfo:\n%3")
        .arg(QString::number(reinterpret_cast<quintptr>(this), 16), m_printServiceOwnerID, info);
}
