#pragma once

#include <QtCore/QMetaType>
#include <QtCore/QString>

#include <memory>

// Whether the printer is enrolled in the supplies subscription: "Active" or "Other".
class GBConsumableSubscriptionInfo
{
public:
    static inline const QString StatusActive = QStringLiteral("Active");
    static inline const QString StatusOther = QStringLiteral("Other");

    const QString &status() const { return m_status; }
    void setStatus(const QString &status) { m_status = status; }

private:
    QString m_status;
};

using GBConsumableSubscriptionInfoPtr = std::shared_ptr<GBConsumableSubscriptionInfo>;

Q_DECLARE_METATYPE(GBConsumableSubscriptionInfoPtr)
