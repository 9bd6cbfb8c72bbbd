#pragma once

#include "KRPrinterInfoView.h"

#include "Spoolcraft/PrintService/protocols/MPPrinterIconManager.h"

namespace platform::ui {
class ImageView;
class Label;
} // namespace platform::ui

// A network printer on two lines beside its picture: its readable name over its name, with a
// status dot while it is available; "no printer" texts when there is none to show.
class KRWiFiPrinterInfoView : public KRPrinterInfoView, public MPPrinterIconManagerDelegate
{
    Q_OBJECT

public:
    static constexpr qreal IconSide = 50;
    static constexpr qreal IconX = 20;
    static constexpr qreal TextX = 80;
    static constexpr qreal StatusSide = 9;

    explicit KRWiFiPrinterInfoView(const QRectF &frame = QRectF());
    ~KRWiFiPrinterInfoView() override;

    platform::ui::ImageView *statusImageView() const { return m_statusImageView; }
    platform::ui::ImageView *iconImageView() const { return m_iconImageView; }
    platform::ui::Label *nameLabel() const { return m_nameLabel; }
    platform::ui::Label *humanReadableNameLabel() const { return m_humanReadableNameLabel; }
    GBPrinter::Ptr printer() const { return m_printer; }

    void updateWithPrinter(const GBPrinter::Ptr &printer) override;
    void layoutSubviews() override;
    // As wide as the longer line, with the content insets.
    void sizeToFit() override;
    void setHighlighted(bool highlighted) override;

    void printerIconManagerDidObtainIcon(
        MPPrinterIconManager *manager, const QImage &icon, int size, const MPPrinterIconPrinterPtr &printer) override;

private:
    platform::ui::ImageView *m_statusImageView = nullptr;
    platform::ui::ImageView *m_iconImageView = nullptr;
    platform::ui::Label *m_nameLabel = nullptr;
    platform::ui::Label *m_humanReadableNameLabel = nullptr;
    GBPrinter::Ptr m_printer;
};
