/*
 * Records a page's resource files and writes them as XML. The map encodes its list, and an info
 * encodes its address, local path, type and charset; the ranges stay in memory and are not
 * written. Infos are shared pointers, so a change made to one after adding it shows in the map.
 */
#include "documents/SavedPages/KRResourceInfo.h"

#include "foundation/MPXMLCoder.h"

KRResourceInfo::KRResourceInfo(const QUrl &URL, const QString &localPath, const QString &type)
    : m_URL(URL)
    , m_localPath(localPath)
    , m_type(type)
{ }

std::shared_ptr<KRResourceInfo> KRResourceInfo::create(const QUrl &URL, const QString &localPath, const QString &type)
{
    if (URL.isEmpty() || localPath.isEmpty() || type.isEmpty())
        return nullptr;
    return std::make_shared<KRResourceInfo>(URL, localPath, type);
}

void KRResourceInfo::addRange(const KRRange &range)
{
    if (range.location != KRRange::NotFound)
        m_ranges.append(range);
}

void KRResourceMap::addResourceInfo(const std::shared_ptr<KRResourceInfo> &info)
{
    // Compares pointers, so two infos with the same address are both kept. Null is turned away
    // here, which lets the lookup below dereference members unchecked.
    if (info && !m_resources.contains(info))
        m_resources.append(info);
}

std::shared_ptr<KRResourceInfo> KRResourceMap::resourceForLocalPath(const QString &localPath) const
{
    for (const auto &info : m_resources) {
        // With equal local paths the one added first wins.
        if (info->localPath() == localPath)
            return info;
    }
    return nullptr;
}

bool KRResourceInfo::encodeWithXMLCoder(MPXMLCoder &coder) const
{
    coder.encodeString(QString::fromUtf8(m_URL.toEncoded()), QStringLiteral("sourceuri"), {});
    coder.encodeString(m_localPath, QStringLiteral("localuri"), {});
    coder.encodeAttribute(m_type, QStringLiteral("type"));
    if (!m_charset.isEmpty())
        coder.encodeAttribute(m_charset, QStringLiteral("charset"));
    return true;
}

QByteArray KRResourceMap::XMLRepresentation() const
{
    MPXMLCoder coder;
    return coder.serializeRootObject(this, QStringLiteral("resourcemap"));
}

bool KRResourceMap::encodeWithXMLCoder(MPXMLCoder &coder) const
{
    coder.encodeArrayOfObjects(m_resources, QStringLiteral("resource"), {});
    return true;
}
