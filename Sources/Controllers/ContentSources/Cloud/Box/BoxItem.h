#pragma once

#include "Sources/Controllers/ContentSources/Cloud/MPCloudStorageProtocols.h"

#include <QtCore/QJsonObject>

// A Box item as the Box client delivers it (a file or folder record of a listing, or an event's
// source). As metadata it is never a directory: folders are wrapped in KRBoxFolderMetadata. Box
// items carry no modification time.
class BoxItem : public KRCloudStorageItemMetadata
{
public:
    explicit BoxItem(QJsonObject record)
        : m_record(std::move(record))
        , m_ID(identifierOf(m_record.value(QStringLiteral("id"))))
    { }

    const QJsonObject &record() const { return m_record; }
    QString type() const { return m_record.value(QStringLiteral("type")).toString(); }
    QString name() const { return m_record.value(QStringLiteral("name")).toString(); }
    // Null when the record has no size.
    std::optional<quint64> size() const
    {
        const QJsonValue value = m_record.value(QStringLiteral("size"));
        if (!value.isDouble() || value.toDouble() < 0)
            return std::nullopt;
        return static_cast<quint64>(value.toInteger());
    }

    bool isDirectory() const override { return false; }
    // Box identifiers are strings; a number is taken as its decimal text.
    QString itemID() const override { return m_ID; }
    // Nothing when the parent is null (the root) or missing.
    QString parentID() const override
    {
        const QJsonValue parent = m_record.value(QStringLiteral("parent"));
        return parent.isObject() ? identifierOf(parent.toObject().value(QStringLiteral("id"))) : QString();
    }

    static QString identifierOf(const QJsonValue &value)
    {
        if (value.isString())
            return value.toString();
        if (value.isDouble())
            return QString::number(value.toInteger());
        return {};
    }

private:
    QJsonObject m_record;
    // Read once: listings compare IDs often.
    QString m_ID;
};

using BoxItemPtr = std::shared_ptr<BoxItem>;
