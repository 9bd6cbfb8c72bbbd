#pragma once

#include "KRBarButton.h"

#include <QtCore/QPointer>

// A view hosted in a bar button that wants to know when the button is pressed.
class KRButtonCustomViewProtocol
{
public:
    virtual ~KRButtonCustomViewProtocol() = default;
    virtual void updateWithButtonPressed(bool pressed) = 0;
};

// A bar button showing a view of its own, centred in its content area.
class KRButtonWithCustomView : public KRBarButton
{
    Q_OBJECT

public:
    explicit KRButtonWithCustomView(platform::ui::View *customView);

    platform::ui::View *customView() const { return m_customView; }

    void layoutSubviews() override;
    QSizeF sizeThatFits(const QSizeF &size) const override;
    void setHighlighted(bool highlighted) override;

private:
    QPointer<platform::ui::View> m_customView;
};
