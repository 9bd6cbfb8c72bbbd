#pragma once

#include "KRAttributedLabel.h"

#include <QtCore/QPointer>

#include <functional>

// An attributed label that reports a tap that ends inside it to a target and action.
class KRClickableAttributedLabel : public KRAttributedLabel
{
    Q_OBJECT

public:
    using Action = std::function<void(KRClickableAttributedLabel *)>;

    explicit KRClickableAttributedLabel(const QRectF &frame = QRectF());

    // User interaction follows the enabled state.
    void setEnabled(bool enabled);

    // The target is not retained: once it is gone the action no longer runs.
    QObject *target() const { return m_target; }
    void setTarget(QObject *target) { m_target = target; }
    void setAction(Action action) { m_action = std::move(action); }

    // Runs the action when both a target and an action are set.
    virtual void onClick();

    void touchesBegan(const platform::ui::Touch &touch) override;
    void touchesMoved(const platform::ui::Touch &touch) override;
    void touchesEnded(const platform::ui::Touch &touch) override;
    void touchesCancelled(const platform::ui::Touch &touch) override;

private:
    QPointer<QObject> m_target;
    Action m_action;
};
