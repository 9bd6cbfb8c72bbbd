#pragma once

#include "Sources/ui/KRTableViewSection.h"

#include <QtCore/QPointer>
#include <QtCore/QUrl>

// A one-row section pointing scanning users to the companion scanning application: the row
// opens that application when it is installed, else its store page, and shows no screen.
class KRNQScannersTableViewSection : public KRTableViewSection
{
    Q_OBJECT

public:
    static QUrl scanURL();
    // The printer-control application's store page, from the bundle's defaults.
    static QUrl storePageURL();

    KRNQScannersTableViewSection();
    ~KRNQScannersTableViewSection() override;

    platform::ui::TableViewCell *tonebridgeCell();

    quint64 numberOfRows() const override { return 1; }
    platform::ui::TableViewCell *cellForRowIndex(quint64 row, platform::ui::TableView *tableView) override;
    std::shared_ptr<platform::ui::ViewController> contentViewControllerForRowAtIndex(quint64 row) override;

private:
    QPointer<platform::ui::TableViewCell> m_tonebridgeCell;
};
