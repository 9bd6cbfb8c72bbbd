#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QImage>

#include "platform/Scheduler.h"

#include <memory>

namespace platform::ui {
class ImageView;
class Label;
class View;
class ViewController;
} // namespace platform::ui

inline const QString kKRApplicationShouldShowMessageNotification
    = QStringLiteral("kKRApplicationShouldShowMessageNotification");
inline const QString kKRApplicationNotificationHolderViewKey
    = QStringLiteral("kKRApplicationNotificationHolderViewKey");
inline const QString kKRApplicationNotificationIconKey = QStringLiteral("kKRApplicationNotificationIconKey");
inline const QString kKRApplicationNotificationMessageKey = QStringLiteral("kKRApplicationNotificationMessageKey");

// Shows the messages posted with kKRApplicationShouldShowMessageNotification in a warning bar for
// four seconds: inside the holder view the post names (fading in), else sliding down the root
// controller's view under the status bar. Without either the message is dropped.
class KRApplicationNotificationController : public QObject
{
    Q_OBJECT

public:
    explicit KRApplicationNotificationController(std::shared_ptr<platform::ui::ViewController> rootController);
    ~KRApplicationNotificationController() override;

    // The user info: holder view (a View as QObject*), icon (QImage) and message (QString).
    void showNotification(const QVariantMap &userInfo);
    void dismiss();
    void layoutSubviewsWithIcon(const QImage &icon, const QString &message);
    void layoutSubviews();
    void setupSubviewsForHolder(platform::ui::View *holder);

    platform::ui::ImageView *notificationHolder() const { return m_notificationHolder.data(); }
    platform::ui::Label *notificationLabel() const { return m_notificationLabel; }
    platform::ui::ImageView *notificationImageView() const { return m_notificationImageView; }
    std::shared_ptr<platform::ui::ViewController> viewController() const { return m_viewController; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchSuperview(platform::ui::View *view);

    std::shared_ptr<platform::ui::ViewController> m_viewController;
    QPointer<platform::ui::ImageView> m_notificationHolder;
    platform::ui::Label *m_notificationLabel = nullptr;
    platform::ui::ImageView *m_notificationImageView = nullptr;
    // Held as the object whose events are filtered: it may be mid-destruction when one arrives.
    QPointer<QObject> m_observedSuperview;
    platform::Scheduler::TimerId m_dismissTimer = 0;
};
