#include "KRAssetsGroup.h"

#include <QtCore/QCollator>

#include <algorithm>

KRAssetsGroup::KRAssetsGroup(const platform::PhotoGroupPtr &group)
    : m_assetsGroup(group)
    , m_persistentID(group ? group->persistentID() : QString())
{ }

KRAssetsGroup::~KRAssetsGroup() = default;

void KRAssetsGroup::setValid(bool valid)
{
    if (m_valid == valid)
        return;
    m_valid = valid;
    m_delegatesHolder.makeDelegatesPerform(
        valid ? &KRAssetsGroupDelegate::assetsGroupDidBecomeValid : &KRAssetsGroupDelegate::assetsGroupDidBecomeInvalid,
        this);
}

void KRAssetsGroup::setAssetsOrdering(unsigned ordering)
{
    if (m_assetsOrdering == ordering)
        return;
    m_assetsOrdering = ordering;
    emit assetsOrderingChanged();
    reorderAssetsIfNeeded();
}

QString KRAssetsGroup::name() const
{
    return m_assetsGroup ? m_assetsGroup->name() : QString();
}

unsigned KRAssetsGroup::type() const
{
    return m_assetsGroup ? m_assetsGroup->type() : 0;
}

qint64 KRAssetsGroup::numberOfAssets() const
{
    return m_assetsGroup ? m_assetsGroup->numberOfAssets() : 0;
}

QImage KRAssetsGroup::thumbnail() const
{
    return m_assetsGroup ? m_assetsGroup->posterImage() : QImage();
}

bool KRAssetsGroup::canBeUpdatedWithALAssetsGroup(const platform::PhotoGroupPtr &group) const
{
    return group && group->persistentID() == m_persistentID;
}

bool KRAssetsGroup::updateWithALAssetsGroup(const platform::PhotoGroupPtr &group)
{
    if (!canBeUpdatedWithALAssetsGroup(group))
        return false;
    m_assetsGroup = group;
    setValid(true);
    m_enumerationRequired = true;
    if (m_enumeratesAutomatically)
        enumerate();
    else
        m_delegatesHolder.makeDelegatesPerform(&KRAssetsGroupDelegate::assetsGroupRequiresEnumeration, this);
    return true;
}

void KRAssetsGroup::enumerate()
{
    if (!m_valid) {
        m_delegatesHolder.makeDelegatesPerform(&KRAssetsGroupDelegate::assetsGroupDidFailWithError, this,
            std::make_shared<platform::Error>(UnknownErrorDomain, 0));
        return;
    }
    if (m_enumerating || !m_enumerationRequired)
        return;
    KROrderedDictionary<QString, KRAssetPtr> found;
    // The photos not seen again, by identifier.
    QHash<QString, KRAssetPtr> leftOver = m_assetsMap ? m_assetsMap->dictionary() : QHash<QString, KRAssetPtr>();
    m_enumerating = true;
    m_delegatesHolder.makeDelegatesPerform(&KRAssetsGroupDelegate::assetsGroupDidStartEnumeration, this);
    if (m_assetsGroup) {
        m_assetsGroup->enumerateAssets([&](const platform::PhotoAssetPtr &photo, bool *) {
            const QString ID = KRAsset::identifier(photo);
            if (ID.isEmpty())
                return;
            KRAssetPtr asset = m_assetsMap ? m_assetsMap->objectForKey(ID) : nullptr;
            if (asset) {
                asset->updateWithALAsset(photo);
                leftOver.remove(ID);
            } else {
                // The identifier is read once: making it takes longer than the rest of the photo.
                asset = std::make_shared<KRAsset>(photo, ID);
            }
            found.setObject(asset, ID);
        });
    }
    m_assetsMap = found;
    m_assets = found.allValues();
    for (const KRAssetPtr &asset : std::as_const(leftOver))
        asset->invalidate();
    m_delegatesHolder.makeDelegatesPerform(&KRAssetsGroupDelegate::assetsGroupDidUpdate, this);
    m_enumerationRequired = false;
    m_enumerating = false;
    reorderAssetsIfNeeded();
    m_delegatesHolder.makeDelegatesPerform(&KRAssetsGroupDelegate::assetsGroupDidFinishEnumeration, this);
}

void KRAssetsGroup::enumerateAutomatically()
{
    enumerate();
    m_enumeratesAutomatically = true;
}

void KRAssetsGroup::invalidate()
{
    if (m_assetsMap) {
        for (const KRAssetPtr &asset : m_assetsMap->allValues())
            asset->invalidate();
    }
    m_assets.reset();
    m_assetsMap.reset();
    m_delegatesHolder.makeDelegatesPerform(&KRAssetsGroupDelegate::assetsGroupDidUpdate, this);
    m_assetsGroup.reset();
    setValid(false);
    m_enumerationRequired = false;
    m_enumeratesAutomatically = false;
}

int KRAssetsGroup::nameLocalizedCaseInsensitiveCompare(const KRAssetsGroup &other) const
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator.compare(name(), other.name());
}

void KRAssetsGroup::reorderAssetsIfNeeded()
{
    if (m_assetsOrdering != OrderingByCreationDate || !m_assets || m_assets->isEmpty())
        return;
    // Dates are read once for the sort; equal dates keep the store's order.
    QList<QPair<QDateTime, KRAssetPtr>> dated;
    dated.reserve(m_assets->size());
    for (const KRAssetPtr &asset : std::as_const(*m_assets))
        dated.append({ asset->creationDate(), asset });
    std::stable_sort(dated.begin(), dated.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<KRAssetPtr> sorted;
    sorted.reserve(dated.size());
    for (const auto &entry : std::as_const(dated))
        sorted.append(entry.second);
    m_assets = sorted;
}
