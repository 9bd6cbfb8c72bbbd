#pragma once

#include "KRViewController.h"

#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

// Remembers which coach marks were shown and, per coach mark, which named hints the user has
// seen, in the standard user defaults. Every change is written through at once.
class KRCoachMarkViewController : public KRViewController
{
    Q_OBJECT

public:
    static inline const QString CoachmarksListKey = QStringLiteral("KRCoachmarksList");
    static inline const QString ShownHintsKey = QStringLiteral("KRCoachmarkShownHints");

    // False for an empty identifier or one never stored.
    static bool coachMarkWasShown(const QString &identifier);
    // An empty identifier does nothing.
    static void setWasShown(bool shown, const QString &identifier);
    // No answer for an empty identifier; an empty set when none were stored.
    static std::optional<QSet<QString>> shownHintsForCoachMark(const QString &identifier);
    // Adds the names to those stored; names are never removed.
    static void setShownHints(const QSet<QString> &hints, const QString &identifier);
};
