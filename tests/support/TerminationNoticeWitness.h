#pragma once

#include "Spoolcraft/PrintService/core/KRPrinterSearchCriteriaManager.h"
#include "platform/NotificationCenter.h"

#include <QtCore/QFileInfo>
#include <QtCore/QString>

#include <optional>

namespace testsupport {

// Whether a file existed when the termination notice came: it stands for the renderings, which
// the notice ends and which may use the printing folder until then.
struct TerminationNoticeWitness
{
    explicit TerminationNoticeWitness(const QString &file)
    {
        platform::NotificationCenter::defaultCenter().addObserver(this,
            KRPrinterSearchCriteriaManager::WillTerminateNotification,
            [this, file](const platform::Notification &) { fileAtNotice = QFileInfo::exists(file); });
    }
    ~TerminationNoticeWitness() { platform::NotificationCenter::defaultCenter().removeObserver(this); }
    TerminationNoticeWitness(const TerminationNoticeWitness &) = delete;
    TerminationNoticeWitness &operator=(const TerminationNoticeWitness &) = delete;
    std::optional<bool> fileAtNotice;
};

} // namespace testsupport
