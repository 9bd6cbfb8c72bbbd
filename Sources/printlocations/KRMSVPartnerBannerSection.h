#pragma once

#include "Sources/ui/KRTableViewSection.h"
#include "Spoolcraft/PrintService/core/GBPrinter.h"

#include <QtGui/QColor>
#include <QtGui/QImage>

// A cell that reaches past the grouped table's side margins.
class KRBannerTableViewCell : public platform::ui::TableViewCell
{
    Q_OBJECT

public:
    using TableViewCell::TableViewCell;

    static qreal cellOffset();
    // The frame the cell takes for the one the table gives.
    static QRectF stretchedFrame(const QRectF &frame);
    void setFrame(const QRectF &frame) override;
};

// The banner of the retail partner that runs a print location, on the partner's colour.
class KRMSVPartnerBannerSection : public KRTableViewSection
{
    Q_OBJECT

public:
    struct Banner
    {
        QString imageName;
        QColor color = Qt::transparent;
    };

    // None when the location has no partner banner.
    static std::shared_ptr<KRMSVPartnerBannerSection> MSVPartnerBannerSectionWithPrinter(const GBPrinter::Ptr &printer);
    // The banner for a directory ID and a location name; no image name when none matches.
    static Banner bannerForDirectory(const QString &directoryID, const QString &name);
    // Whether the string is not empty and holds the text, ignoring case and diacritics.
    static bool isStringContainsSubstring(const QString &string, const QString &text);

    KRMSVPartnerBannerSection() = default;
    ~KRMSVPartnerBannerSection() override;

    // Chooses the image and colour; false when no image results.
    bool setupBannerForPrinter(const GBPrinter &printer);

    const QImage &bannerImage() const { return m_bannerImage; }
    const QColor &bannerColor() const { return m_bannerColor; }
    platform::ui::TableViewCell *bannerCell();

    QList<platform::ui::TableViewCell *> cells() const override;
    quint64 numberOfRows() const override { return 1; }
    platform::ui::TableViewCell *cellForRowIndex(quint64 row, platform::ui::TableView *tableView) override;
    qreal cellHeightForRowIndex(quint64 row, platform::ui::TableView *tableView) override;
    qreal heightForHeaderInTableView(platform::ui::TableView *tableView, qint64 sectionIndex) override;

private:
    QImage m_bannerImage;
    QColor m_bannerColor = Qt::transparent;
    QPointer<platform::ui::TableViewCell> m_bannerCell;
};
