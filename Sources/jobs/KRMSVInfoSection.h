#pragma once

#include "OVJob.h"
#include "OVService.h"
#include "OVUser.h"

#include "Sources/ui/KRTableViewSection.h"
#include "Spoolcraft/PrintService/core/GBPrinter.h"
#include "Spoolcraft/PrintService/protocols/MPPrinterIconManager.h"
#include "foundation/KRLocationManager.h"

#include <QtCore/QPointer>
#include <QtCore/QUrl>

// Where a print-location job waits: the location with its icon, its distance (a tap opens the
// map) and its telephone number (a tap calls it).
class KRMSVInfoSection : public KRTableViewSection,
                         public MPPrinterIconManagerDelegate,
                         public KRLocationManagerDelegate
{
    Q_OBJECT

public:
    static constexpr double KilometresToMiles = 0.621371192237334;

    KRMSVInfoSection(const std::shared_ptr<OVJob> &job, const std::shared_ptr<OVUser> &user);
    ~KRMSVInfoSection() override;

    const std::shared_ptr<OVJob> &MSVJob() const { return m_MSVJob; }
    const std::shared_ptr<OVUser> &MSVUser() const { return m_MSVUser; }
    const GBPrinter::Ptr &printer() const { return m_printer; }
    void setPrinter(const GBPrinter::Ptr &printer) { m_printer = printer; }
    std::shared_ptr<OVService> MSVService() const;
    bool showsServiceCell() const { return m_showsServiceCell; }
    void setShowsServiceCell(bool shows) { m_showsServiceCell = shows; }

    platform::ui::TableViewCell *serviceCell();
    // Null while there is no distance other than 0, or no telephone link.
    platform::ui::TableViewCell *distanceCell();
    platform::ui::TableViewCell *phoneCell();

    // The rows, built when the section has none.
    QList<platform::ui::TableViewCell *> cells() const override;
    bool canSelectCellatIndex(quint64 row, platform::ui::TableView *tableView) override;
    // Opens the telephone or the map itself; never a screen.
    std::shared_ptr<platform::ui::ViewController> contentViewControllerForRowAtIndex(quint64 row) override;

    // A "tel:" URL only from digits, "+", "*", "#" once brackets, spaces and hyphens are removed;
    // anything else gives an invalid URL.
    static QUrl phoneURLFromString(const QString &text);
    // The map at the coordinates; invalid without both numbers.
    static QUrl mapURL(std::optional<double> latitude, std::optional<double> longitude, const QString &name);
    QColor textColor() const;
    // The distance in kilometres, 0 when unknown.
    float distanceInKilometres() const;

    void locationManagerDidUpdateLocation(KRLocationManager *manager, const platform::LocationPtr &location) override;
    void printerIconManagerDidObtainIcon(MPPrinterIconManager *manager, const QImage &icon, int size,
        const MPPrinterIconPrinterPtr &printer) override;

private:
    void buildCells();
    void dropCells();

    std::shared_ptr<OVJob> m_MSVJob;
    std::shared_ptr<OVUser> m_MSVUser;
    GBPrinter::Ptr m_printer;
    bool m_showsServiceCell = true;
    QPointer<platform::ui::TableViewCell> m_serviceCell;
    QPointer<platform::ui::TableViewCell> m_distanceCell;
    QPointer<platform::ui::TableViewCell> m_phoneCell;
    bool m_built = false;
};

// The location's messages about the job, one row.
class KRMessagesSection : public KRTableViewSection
{
    Q_OBJECT

public:
    explicit KRMessagesSection(const QStringList &messages);
    qreal cellHeightForRowIndex(quint64 row, platform::ui::TableView *tableView) override;
    bool canSelectCellatIndex(quint64, platform::ui::TableView *) override { return false; }
};
