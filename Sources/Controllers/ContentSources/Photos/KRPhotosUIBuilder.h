#pragma once

#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/KRiPadUIBuilder.h"

// The look of the album list and the photo grid on phones.
class KRPhotosUIBuilder : public KRUIBuilder
{
    Q_OBJECT

public:
    KRPhotosUIBuilder() = default;

    static constexpr qreal RowHeight = 57.0;

    // Rows of 57 points on white, with light separators.
    void setupTableView(platform::ui::TableView *tableView) override;

    // Installs the builder of the device's idiom for the album list and the grid (the tablet grid
    // takes the grid's).
    static void installForPhotoScreens();
};

// The tablet look: tables as on phones, bars as on tablets.
class KRiPadPhotosUIBuilder : public KRiPadUIBuilder
{
    Q_OBJECT

public:
    KRiPadPhotosUIBuilder() = default;

    KRPhotosUIBuilder *defaultImplementor();
    void setupTableView(platform::ui::TableView *tableView) override;

private:
    std::shared_ptr<KRPhotosUIBuilder> m_defaultImplementor;
};
