#pragma once

#include "KRGadgetsHolder.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <QtCore/QPointer>

// The title bar of the home page with the application's title and the settings button at its
// right end; in the sidebar one cell up to 50 points high with the gear.
class KRToolsGadgetsHolder : public KRGadgetsHolder
{
    Q_OBJECT

public:
    static constexpr qreal SidebarCellHeight = 50;

    using KRGadgetsHolder::KRGadgetsHolder;
    ~KRToolsGadgetsHolder() override;

    void viewDidLoad() override;
    void update() override;
    // Made on first use.
    platform::ui::Label *titleLabel();
    platform::ui::ImageView *backgroundImageView() const { return m_backgroundImageView.data(); }
    QMarginsF contentEdgeInsets() const override;
    QSizeF gadgetSizeForSize(const QSizeF &size) const override;
    QSizeF sizeThatFits(const QSizeF &size) const override;
    void layoutGadgets() override;

private:
    QPointer<platform::ui::Label> m_titleLabel;
    QPointer<platform::ui::ImageView> m_backgroundImageView;
};
