/*
 * Finds a printer model by name in a property list that is read on first use. A lookup tries the
 * cached results first, then walks the rows, compiles their patterns through the pattern cache and
 * stores the first match under the name asked for. The table and both caches share one mutex,
 * which has to be recursive because methods holding it call others that lock it again.
 */
#include "GBModelInfoManager.h"

#include "platform/Bundle.h"
#include "platform/PropertyList.h"

namespace {

const QString MakeAndModelNameKey = QStringLiteral("MakeAndModelName");
const QString NameMatchingPatternKey = QStringLiteral("NameMatchingPattern");

QString managerStringValue(const QVariantMap &dictionary, const QString &key)
{
    const QVariant value = dictionary.value(key);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

} // namespace

GBModelInfoManager &GBModelInfoManager::defaultManager()
{
    // Never destroyed: lookups may come from other threads until the process ends.
    static GBModelInfoManager *manager = new GBModelInfoManager();
    return *manager;
}

GBModelInfoManager::GBModelInfoManager()
    : m_useMainBundle(true)
{ }

GBModelInfoManager::GBModelInfoManager(QString tablePath)
    : m_tablePath(std::move(tablePath))
{ }

GBModelInfoManager::~GBModelInfoManager()
{
    clearCaches();
}

std::shared_ptr<GBModelInfo> GBModelInfoManager::modelInfoForName(const QString &name)
{
    if (name.isNull())
        return nullptr;
    std::lock_guard lock(m_mutex);
    if (m_cachedModelInfos) {
        const auto it = m_cachedModelInfos->constFind(name);
        // A stored null entry is a hit too: it ends the lookup here, without a walk through the
        // table.
        if (it != m_cachedModelInfos->constEnd())
            return *it;
    }
    const auto list = modelInfoList();
    if (!list)
        return nullptr;
    for (const QVariant &row : *list) {
        if (row.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap dictionary = row.toMap();
        if (!modelInfo(dictionary, name))
            continue;
        auto info = std::make_shared<GBModelInfoImpl>(dictionary);
        // The key is the name asked for, not the row's own, so two names that match one row get
        // two separate objects.
        cacheModelInfo(info, name);
        return info;
    }
    return nullptr;
}

QStringList GBModelInfoManager::registeredModelNames()
{
    std::lock_guard lock(m_mutex);
    QStringList names;
    if (const auto list = modelInfoList()) {
        for (const QVariant &row : *list)
            names.append(
                row.typeId() == QMetaType::QVariantMap ? managerStringValue(row.toMap(), MakeAndModelNameKey) : QString());
    }
    return names;
}

std::optional<QVariantList> GBModelInfoManager::modelInfoList()
{
    std::lock_guard lock(m_mutex);
    // A failed read leaves the table unset, so the next call tries the file again. An empty list
    // is a successful read and is kept.
    if (!m_modelInfoList) {
        const QString path = m_useMainBundle
            ? platform::Bundle::main().pathForResource(QStringLiteral("ModelInfo"), QStringLiteral("plist"))
            : m_tablePath;
        if (path.isEmpty())
            return std::nullopt;
        const auto root = platform::PropertyList::readFile(path);
        if (!root || root->typeId() != QMetaType::QVariantList)
            return std::nullopt;
        m_modelInfoList = root->toList();
    }
    return m_modelInfoList;
}

std::shared_ptr<GBModelInfo> GBModelInfoManager::cachedModelInfoForName(const QString &name)
{
    std::lock_guard lock(m_mutex);
    if (name.isNull() || !m_cachedModelInfos)
        return nullptr;
    return m_cachedModelInfos->value(name);
}

void GBModelInfoManager::cacheModelInfo(std::shared_ptr<GBModelInfo> info, const QString &name)
{
    if (name.isNull())
        return;
    std::lock_guard lock(m_mutex);
    if (!m_cachedModelInfos)
        m_cachedModelInfos.emplace();
    m_cachedModelInfos->insert(name, std::move(info));
}

std::shared_ptr<GBRegexPattern> GBModelInfoManager::patternForString(const QString &pattern)
{
    if (pattern.isNull())
        return nullptr;
    std::lock_guard lock(m_mutex);
    if (m_cachedPatterns) {
        // A stored null reads as a miss here, so a text whose compilation gave null is compiled
        // again on the next request.
        if (auto cached = m_cachedPatterns->value(pattern))
            return cached;
    } else {
        m_cachedPatterns.emplace();
    }
    auto compiled = GBRegexPattern::patternWithString(pattern, true, GBRegexPattern::BasicType);
    m_cachedPatterns->insert(pattern, compiled);
    return compiled;
}

bool GBModelInfoManager::modelInfo(const QVariantMap &modelInfo, const QString &name)
{
    QString pattern = managerStringValue(modelInfo, NameMatchingPatternKey);
    // Only a missing or non-string pattern falls back to the model name. That name is then read as
    // a pattern itself, so characters special to the syntax keep their special meaning.
    if (pattern.isNull())
        pattern = managerStringValue(modelInfo, MakeAndModelNameKey);
    if (pattern.isNull() || name.isNull())
        return false;
    const auto compiled = patternForString(pattern);
    return compiled && compiled->match(name, true);
}

// Models and patterns already handed out stay alive through their shared pointers, but the next
// lookup of the same name makes a new object.
void GBModelInfoManager::clearCaches()
{
    std::lock_guard lock(m_mutex);
    m_modelInfoList.reset();
    m_cachedModelInfos.reset();
    m_cachedPatterns.reset();
}
