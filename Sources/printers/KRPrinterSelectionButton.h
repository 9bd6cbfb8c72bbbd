#pragma once

#include "GBPrinterIconPrinter.h"

#include "Spoolcraft/PrintService/protocols/MPPrinterIconManager.h"
#include "foundation/KRLocationManager.h"
#include "platform/ui/Button.h"

namespace platform::ui {
class ImageView;
class Label;
} // namespace platform::ui

// The phone preview's current-printer button: picture, human-readable name above the name with
// the status dot, or the distance to a print location, which it keeps up to date while that
// print location is available.
class KRPrinterSelectionButton : public platform::ui::Button,
                                 public MPPrinterIconManagerDelegate,
                                 public KRLocationManagerDelegate
{
    Q_OBJECT

public:
    explicit KRPrinterSelectionButton(const QRectF &frame = QRectF());
    ~KRPrinterSelectionButton() override;

    QSizeF printerIconSize() const { return QSizeF(50, 50); }
    // Null: no printer is chosen.
    void updateWithPrinter(const GBPrinter::Ptr &printer);
    void updateDistance();
    // The distance text for metres in the locale's units; empty for none.
    static QString distanceText(std::optional<double> metres);
    // The format's one "%1" filled with the value; the value alone for any other format.
    static QString distanceTextWithFormat(const QString &format, double value);

    void printerIconManagerDidObtainIcon(
        MPPrinterIconManager *manager, const QImage &icon, int size, const MPPrinterIconPrinterPtr &printer) override;
    void locationManagerDidUpdateLocation(KRLocationManager *manager, const platform::LocationPtr &location) override;

    bool isLocationManagerStarted() const { return m_locationManagerStarted; }
    const GBPrinter::Ptr &printer() const { return m_printer; }
    platform::ui::ImageView *availabilityImageView() const { return m_availabilityImageView; }
    platform::ui::Label *humanReadableNameLabel() const { return m_humanReadableNameLabel; }
    platform::ui::Label *nameLabel() const { return m_nameLabel; }
    platform::ui::ImageView *printerIconImageView() const { return m_printerIconImageView; }
    platform::ui::Label *distanceLabel() const { return m_distanceLabel; }

    void layoutSubviews() override;

private:
    void startLocationManagerIfNeeded();
    void stopLocationManagerIfNeeded();
    platform::ui::Label *makeLabel(qreal fontSize, const QColor &colour);

    bool m_locationManagerStarted = false;
    platform::ui::ImageView *m_availabilityImageView = nullptr;
    platform::ui::Label *m_humanReadableNameLabel = nullptr;
    platform::ui::Label *m_nameLabel = nullptr;
    platform::ui::ImageView *m_printerIconImageView = nullptr;
    platform::ui::Label *m_distanceLabel = nullptr;
    GBPrinter::Ptr m_printer;
};
