#pragma once

#include "Sources/printers/KRPrinterCell.h"
#include "Sources/ui/KRAttributedLabel.h"
#include "foundation/KRLocationManager.h"

#include <optional>

class MPUIBuilder;

// A print-location row: the printer cell with the distance to the location at its right, kept
// current while the device moves. Every such cell keeps the shared location service running
// for its whole life. Main thread.
class KRMSVPrinterCell : public KRPrinterCell, public KRLocationManagerDelegate
{
    Q_OBJECT

public:
    KRMSVPrinterCell();
    ~KRMSVPrinterCell() override;

    static QString cellReuseIdentifier() { return QStringLiteral("KRMSVPrinterCell"); }
    static qreal cellHeight() { return KRPrinterCell::cellHeight(); }

    // Kilometres, or miles where the locale does not measure in the metric system.
    static float localDistanceWithDistance(double metres);
    // The localised unit text with its one "%1" for the number.
    static QString distanceFormat();
    static QString stringWithDistance(double metres);
    // The distance text in the tablet's style: the number large and bold, the unit small; none
    // when the format has no place for the number.
    static std::optional<KRAttributedString> attributedStringWithDistance(double metres, MPUIBuilder &builder);

    void updateForPrinter(const GBPrinter::Ptr &printer, bool selected) override;
    using KRPrinterCell::updateForPrinter;

    void locationManagerDidUpdateLocation(KRLocationManager *manager, const platform::LocationPtr &location) override;
    void layoutSubviews() override;

    platform::ui::Label *distanceLabel() const { return m_distanceLabel; }
    platform::ui::ImageView *distanceImageView() const { return m_distanceImageView; }

protected:
    enum class Style { Phone, Tablet };
    KRMSVPrinterCell(const QString &reuseIdentifier, Style style);

    bool isTabletStyle() const { return m_style == Style::Tablet; }
    // Writes the distance into the label, as text on phones and attributed on tablets.
    void setDistanceText(double metres);
    // The tablet's icon: 54 x 54 at x = 16, centred vertically, fitted when the image is larger.
    void layoutTabletIcon(bool centreSmallerImages);
    // Both name labels end 8 points before the visible distance label.
    void endNameLabelsBeforeDistance();

private:
    void setUpDistanceViews();

    Style m_style = Style::Phone;
    platform::ui::Label *m_distanceLabel = nullptr;
    platform::ui::ImageView *m_distanceImageView = nullptr;
};

// The print-location row of the tablet lists.
class KRiPadMSVPrinterCell : public KRMSVPrinterCell
{
    Q_OBJECT

public:
    KRiPadMSVPrinterCell();

    static qreal cellHeight() { return 81; }
    QSizeF printerIconSize() const override { return QSizeF(54, 54); }

    void layoutSubviews() override;
};
