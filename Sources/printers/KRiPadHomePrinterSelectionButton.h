#pragma once

#include "GBPrinterIconPrinter.h"

#include "Sources/shell/KRPrintersUIBinding.h"
#include "Sources/ui/KRButton.h"
#include "Spoolcraft/PrintService/protocols/MPPrinterIconManager.h"

namespace platform::ui {
class ImageView;
class Label;
} // namespace platform::ui

// The tablet home screen's current-printer button on its card: picture, names and status dot.
// Its highlight can be frozen while the gadget behind it is selected.
class KRiPadHomePrinterSelectionButton : public KRButton,
                                         public MPPrinterIconManagerDelegate,
                                         public KRHomePrinterButtonBinding
{
    Q_OBJECT

public:
    explicit KRiPadHomePrinterSelectionButton(const QRectF &frame = QRectF());
    ~KRiPadHomePrinterSelectionButton() override;

    // Null: no printer is chosen.
    void updateWithPrinter(const GBPrinter::Ptr &printer) override;
    KRButton *button() override { return this; }
    void setHighlighted(bool highlighted) override;

    void printerIconManagerDidObtainIcon(
        MPPrinterIconManager *manager, const QImage &icon, int size, const MPPrinterIconPrinterPtr &printer) override;

    // Exists only while a printer that is not a print location is shown.
    platform::ui::ImageView *availabilityImageView() const { return m_availabilityImageView; }
    platform::ui::ImageView *printerIconImageView() const { return m_printerIconImageView; }
    platform::ui::Label *humanReadableNameLabel() const { return m_humanReadableNameLabel; }
    platform::ui::Label *nameLabel() const { return m_nameLabel; }
    const GBPrinter::Ptr &printer() const { return m_printer; }

    QSizeF sizeThatFits(const QSizeF &size) const override;
    // Keeps the origin and the height; the width fits the content.
    void sizeToFit();
    void layoutSubviews() override;

private:
    void setupAvailabilityView();
    void removeAvailabilityView();
    qreal dotTerm() const;

    platform::ui::ImageView *m_availabilityImageView = nullptr;
    platform::ui::ImageView *m_printerIconImageView = nullptr;
    platform::ui::Label *m_humanReadableNameLabel = nullptr;
    platform::ui::Label *m_nameLabel = nullptr;
    GBPrinter::Ptr m_printer;
};
