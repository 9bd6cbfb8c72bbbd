#pragma once

#include "KRPrintSettingSectionElement.h"

#include "Sources/ui/KRTableViewController.h"

#include <optional>

// The scrolling list of a number item's popover: one row per number, the current one selected and in
// the middle. A value the list does not show selects no row.
class KRPrintConfigurationNumberListViewController : public KRTableViewController, public MPSettingsChangeNotifier
{
    Q_OBJECT

public:
    KRPrintConfigurationNumberListViewController();

    MPSettingsChangeNotifierDelegate *delegate() const { return m_delegate; }
    void setDelegate(MPSettingsChangeNotifierDelegate *delegate) { m_delegate = delegate; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void scrollToSelectedRow();

    virtual int rowCount() const = 0;
    virtual quint64 numberForRow(int row) const = 0;
    // The row of the current value; nullopt when no row shows it.
    virtual std::optional<int> selectedRow() const = 0;

    int numberOfRowsInSection(platform::ui::TableView *tableView, int section) override;
    platform::ui::TableViewCell *cellForRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    std::optional<qreal> heightForRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;

protected:
    void notifyDelegateDidChangeSetting(const QString &setting, const QVariant &from, const QVariant &to);

private:
    MPSettingsChangeNotifierDelegate *m_delegate = nullptr;
};

// 1 to 10 copies.
class KRPrintConfigurationNumberOfCopiesViewController : public KRPrintConfigurationNumberListViewController
{
    Q_OBJECT

public:
    KRPrintConfigurationNumberOfCopiesViewController() = default;

    quint64 numberOfCopies() const { return m_numberOfCopies; }
    void setNumberOfCopies(quint64 number) { m_numberOfCopies = number; }
    quint64 maxNumberOfCopies() const { return m_maxNumberOfCopies; }
    void setMaxNumberOfCopies(quint64 number) { m_maxNumberOfCopies = number; }

    int rowCount() const override { return int(m_maxNumberOfCopies); }
    quint64 numberForRow(int row) const override { return quint64(row) + 1; }
    std::optional<int> selectedRow() const override;
    void didSelectRowAtIndexPath(platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;

private:
    quint64 m_numberOfCopies = 1;
    quint64 m_maxNumberOfCopies = 10;
};

// 1, 2, 4, … up to 20 images per sheet.
class KRPrintConfigurationNumberOfImagesViewController : public KRPrintConfigurationNumberListViewController
{
    Q_OBJECT

public:
    KRPrintConfigurationNumberOfImagesViewController() = default;

    quint64 numberOfImages() const { return m_numberOfImages; }
    void setNumberOfImages(quint64 number) { m_numberOfImages = number; }
    quint64 maxNumberOfImages() const { return m_maxNumberOfImages; }
    void setMaxNumberOfImages(quint64 number) { m_maxNumberOfImages = number; }

    // n / 2 for 2 or more, else row 0: an odd number shows as the even one below it.
    static int rowForNumberOfImages(quint64 number);
    // 1 for row 0 (and below), else twice the row.
    static quint64 numberOfImagesForRow(int row);

    int rowCount() const override { return int(m_maxNumberOfImages / 2 + 1); }
    quint64 numberForRow(int row) const override { return numberOfImagesForRow(row); }
    std::optional<int> selectedRow() const override;
    void didSelectRowAtIndexPath(platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;

private:
    quint64 m_numberOfImages = 1;
    quint64 m_maxNumberOfImages = 20;
};
