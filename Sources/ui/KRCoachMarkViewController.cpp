#include "KRCoachMarkViewController.h"

#include "platform/UserDefaults.h"

#include <QtCore/QStringList>

#include <algorithm>

bool KRCoachMarkViewController::coachMarkWasShown(const QString &identifier)
{
    if (identifier.isEmpty())
        return false;
    return platform::UserDefaults::standard().dictionaryForKey(CoachmarksListKey).value(identifier).toBool();
}

void KRCoachMarkViewController::setWasShown(bool shown, const QString &identifier)
{
    if (identifier.isEmpty())
        return;
    auto &defaults = platform::UserDefaults::standard();
    QVariantMap list = defaults.dictionaryForKey(CoachmarksListKey);
    list.insert(identifier, shown);
    defaults.setObject(list, CoachmarksListKey);
    defaults.synchronize();
}

std::optional<QSet<QString>> KRCoachMarkViewController::shownHintsForCoachMark(const QString &identifier)
{
    if (identifier.isEmpty())
        return std::nullopt;
    QSet<QString> names;
    // Stored values that are not strings are skipped rather than trusted.
    const QVariant stored = platform::UserDefaults::standard().dictionaryForKey(ShownHintsKey).value(identifier);
    for (const QVariant &name : stored.toList())
        if (name.typeId() == QMetaType::QString)
            names.insert(name.toString());
    return names;
}

void KRCoachMarkViewController::setShownHints(const QSet<QString> &hints, const QString &identifier)
{
    if (identifier.isEmpty())
        return;
    QSet<QString> names = shownHintsForCoachMark(identifier).value_or(QSet<QString>());
    names.unite(hints);
    QStringList sorted(names.begin(), names.end());
    std::sort(sorted.begin(), sorted.end());
    auto &defaults = platform::UserDefaults::standard();
    QVariantMap all = defaults.dictionaryForKey(ShownHintsKey);
    all.insert(identifier, sorted);
    defaults.setObject(all, ShownHintsKey);
    defaults.synchronize();
}
