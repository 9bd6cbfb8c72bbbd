#pragma once

#include "MPChangeableSettingsTableViewController.h"

#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

// Chooses one value of a setting from a list: one row per value, the current one checked.
class GBSettingTableViewController : public MPChangeableSettingsTableViewController
{
    Q_OBJECT

public:
    // The titles are keyed by the values' text form.
    GBSettingTableViewController(const std::shared_ptr<GBPrintInfo> &printInfo, const QString &settingName,
        const QVariantList &values, const QVariantMap &itemTitles, int style = 1);

    QString settingName() const { return m_settingName; }
    QVariantList values() const { return m_values; }
    QVariantMap itemTitles() const { return m_itemTitles; }
    QVariant currentValue() const;

    void viewDidAppear(bool animated) override;
    int numberOfRowsInSection(platform::ui::TableView *tableView, int section) override;
    platform::ui::TableViewCell *cellForRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;

private:
    QString m_settingName;
    QVariantList m_values;
    QVariantMap m_itemTitles;
};
