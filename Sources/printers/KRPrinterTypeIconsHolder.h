#pragma once

#include "platform/ui/View.h"

#include <QtCore/QList>

namespace platform::ui {
class ImageView;
}

// The icons at a printer row's right edge: the selection tick, or the kinds of the printer.
class KRPrinterTypeIconsHolder : public platform::ui::View
{
    Q_OBJECT

public:
    enum State { Normal = 0, Selected = 1, Disabled = 2 };

    explicit KRPrinterTypeIconsHolder(const QRectF &frame = QRectF());

    int state() const { return m_state; }
    // Each setter rebuilds the icons only on a change.
    void setState(int state);
    bool isShowingWiFiPrinterIcon() const { return m_showingWiFiPrinterIcon; }
    void setShowingWiFiPrinterIcon(bool showing);
    bool isShowingCloudPrinterIcon() const { return m_showingCloudPrinterIcon; }
    void setShowingCloudPrinterIcon(bool showing);

    // The views on show, built when asked for while none are held.
    const QList<platform::ui::ImageView *> &printerIconViews();
    QSizeF requiredSize() const { return m_requiredSize; }

    // Images for the state; null for a state without one.
    QImage WiFiPrinterIcon() const;
    QImage cloudPrinterIcon() const;
    // "Checkmark" on phones, "tick" on tablets.
    static QString tickImageName();
    // Null when there is no image to show.
    static platform::ui::ImageView *printerIconViewWithIcon(const QImage &icon, const QImage &highlightedIcon);

    void update();
    void layoutSubviews() override;
    QSizeF sizeThatFits(const QSizeF &size) const override;

private:
    int m_state = Normal;
    bool m_showingWiFiPrinterIcon = false;
    bool m_showingCloudPrinterIcon = false;
    bool m_viewsBuilt = false;
    QList<platform::ui::ImageView *> m_printerIconViews;
    QSizeF m_requiredSize { 0, 0 };
};
