#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"

#include <functional>

namespace platform::ui {
class Button;
class ImageView;
class Label;
} // namespace platform::ui

// The settings header shown while nobody is signed in to the cloud account: an information icon,
// a short explanation and a button that starts the sign-in.
class KROrvioActivationHeaderView : public platform::ui::View
{
    Q_OBJECT

public:
    static constexpr qreal TextSpacing = 12;
    static constexpr qreal ButtonSpacing = 10;

    explicit KROrvioActivationHeaderView(std::function<void()> activationHandler);

    const std::function<void()> &activationHandler() const { return m_activationHandler; }
    platform::ui::Button *activateButton() const { return m_activateButton; }
    platform::ui::Label *textLabel() const { return m_textLabel; }
    platform::ui::ImageView *logoImageView() const { return m_logoImageView; }
    platform::ui::EdgeInsets contentInsets() const;

    void activate();
    qreal heightForWidth(qreal width) const;
    QRectF textRectForWidth(qreal width) const;
    void layoutSubviews() override;

private:
    QSizeF iconSize() const;

    std::function<void()> m_activationHandler;
    platform::ui::Button *m_activateButton;
    platform::ui::Label *m_textLabel;
    platform::ui::ImageView *m_logoImageView;
};
