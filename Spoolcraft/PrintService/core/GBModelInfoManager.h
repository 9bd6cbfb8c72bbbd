#pragma once

#include "GBModelInfo.h"
#include "GBRegexPattern.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>

#include <memory>
#include <mutex>
#include <optional>

// The table of printer models shipped as the bundle resource "ModelInfo.plist": finds the row
// whose name pattern matches a make-and-model name. Rows are tried in table order and the first
// match wins.
class GBModelInfoManager
{
public:
    // The shared manager, reading the table from the main bundle.
    static GBModelInfoManager &defaultManager();

    // A manager reading the table from the property list file at the path (tests, tools).
    explicit GBModelInfoManager(QString tablePath);
    ~GBModelInfoManager();
    GBModelInfoManager(const GBModelInfoManager &) = delete;
    GBModelInfoManager &operator=(const GBModelInfoManager &) = delete;

    // The model of a make-and-model name, or null. A found model is cached under the name, so the
    // same name always gives the same object; a miss is not remembered.
    std::shared_ptr<GBModelInfo> modelInfoForName(const QString &name);
    // The "MakeAndModelName" of every row in table order; a null string where a row has none.
    QStringList registeredModelNames();
    // The table, read on first call; nothing while the file is missing or unreadable.
    std::optional<QVariantList> modelInfoList();

    std::shared_ptr<GBModelInfo> cachedModelInfoForName(const QString &name);
    // A null name stores nothing; a null entry is stored and later reads as no model.
    void cacheModelInfo(std::shared_ptr<GBModelInfo> info, const QString &name);
    // The compiled pattern for the text (basic syntax, case ignored), cached; null for a null text.
    std::shared_ptr<GBRegexPattern> patternForString(const QString &pattern);
    // Whether the name matches the row's pattern ("NameMatchingPattern", else "MakeAndModelName")
    // as a whole.
    bool modelInfo(const QVariantMap &modelInfo, const QString &name);
    // Drops the table and both caches; the table is read again on next use.
    void clearCaches();

private:
    GBModelInfoManager();

    QString m_tablePath;
    bool m_useMainBundle = false;
    std::recursive_mutex m_mutex;
    std::optional<QVariantList> m_modelInfoList;
    std::optional<QHash<QString, std::shared_ptr<GBModelInfo>>> m_cachedModelInfos;
    std::optional<QHash<QString, std::shared_ptr<GBRegexPattern>>> m_cachedPatterns;
};
