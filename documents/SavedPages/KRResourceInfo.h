#pragma once

#include "documents/SavedPages/KRRange.h"
#include "foundation/MPXMLCoding.h"

#include <QtCore/QList>
#include <QtCore/QUrl>

#include <memory>

// One resource file of a saved page and the places where the root file names it.
class KRResourceInfo : public MPXMLCoding
{
public:
    // Null when the address, the local path or the type is missing.
    static std::shared_ptr<KRResourceInfo> create(const QUrl &URL, const QString &localPath, const QString &type);

    const QUrl &URL() const { return m_URL; }
    const QString &localPath() const { return m_localPath; }
    const QString &type() const { return m_type; }
    const QString &charset() const { return m_charset; }
    void setCharset(const QString &charset) { m_charset = charset; }
    const QList<KRRange> &ranges() const { return m_ranges; }
    // A range at the not-found location is ignored.
    void addRange(const KRRange &range);
    // Equal when the addresses are.
    bool isEqual(const KRResourceInfo &other) const { return m_URL == other.m_URL; }

    KRResourceInfo(const QUrl &URL, const QString &localPath, const QString &type);
    // "sourceuri" and "localuri" elements, "type" and (when known) "charset" attributes. Text is
    // escaped once, by the coder.
    bool encodeWithXMLCoder(MPXMLCoder &coder) const override;

private:
    QUrl m_URL;
    QString m_localPath;
    QString m_type;
    QString m_charset;
    QList<KRRange> m_ranges;
};

// The resources of a saved page; members by identity.
class KRResourceMap : public MPXMLCoding
{
public:
    void addResourceInfo(const std::shared_ptr<KRResourceInfo> &info);
    const QList<std::shared_ptr<KRResourceInfo>> &resourcesInfo() const { return m_resources; }
    // Exact comparison of the local path.
    std::shared_ptr<KRResourceInfo> resourceForLocalPath(const QString &localPath) const;
    // UTF-8 XML: the root "resourcemap" with one "resource" per member.
    QByteArray XMLRepresentation() const;
    bool encodeWithXMLCoder(MPXMLCoder &coder) const override;

private:
    QList<std::shared_ptr<KRResourceInfo>> m_resources;
};
