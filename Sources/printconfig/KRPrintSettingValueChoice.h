#pragma once

#include "Spoolcraft/PrintService/core/GBRange.h"

#include <QtCore/QSet>
#include <QtCore/QVariant>

#include <memory>
#include <optional>

class GBPrintInfo;

// Writing a value chosen on a value screen into the shared print info. Each answers the old value and the value the
// print info holds after validation, or nothing when nothing was written.
namespace KRPrintSettingValueChoice {

struct Change
{
    QVariant from;
    QVariant to;
};

std::optional<Change> chooseValue(GBPrintInfo *printInfo, const QString &setting, const QVariant &value);
// The same orientation again reports nothing.
std::optional<Change> chooseOrientation(GBPrintInfo *printInfo, quint64 orientation);
// A range of page indexes; nothing for an empty range.
std::optional<Change> choosePageRange(GBPrintInfo *printInfo, const GBRange &range);

// The settings whose change makes the preview recompute the document before this value screen is used.
QSet<QString> settingsRequiringAttributesUpdate(const QString &valueScreenSetting);

} // namespace KRPrintSettingValueChoice
