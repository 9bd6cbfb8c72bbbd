#pragma once

#include "KRPrintConfigurationGroupController.h"

// A group of the main bar whose settings are shown as grids: its item, its children and the analytics
// screen it reports each time it opens.
class KRPrintConfigurationSettingGroupController : public KRPrintConfigurationGroupController
{
public:
    using KRPrintConfigurationGroupController::KRPrintConfigurationGroupController;

    virtual QString titleKey() const = 0;
    // The selected icon is the icon's name with "-active".
    virtual QString iconName() const = 0;
    virtual QString analyticsScreen() const = 0;
    virtual QList<KRPrintConfigurationController::Ptr> makeChildren() = 0;

    void setup() override;
    void appearAnimated(bool animated) override;
};

// Quality and colour; not for photos nor print locations.
class KRPrintConfigurationColorAndQualityController : public KRPrintConfigurationSettingGroupController
{
public:
    using KRPrintConfigurationSettingGroupController::KRPrintConfigurationSettingGroupController;
    QString titleKey() const override { return QStringLiteral("cColorAndQuality"); }
    QString iconName() const override { return QStringLiteral("header-setting-icon-color-quality"); }
    QString analyticsScreen() const override { return QStringLiteral("/preview/color-quality"); }
    QList<KRPrintConfigurationController::Ptr> makeChildren() override;
    bool isAvailable() const override;
};

// Paper size, source and type; not for print locations.
class KRPrintConfigurationPaperController : public KRPrintConfigurationSettingGroupController
{
public:
    using KRPrintConfigurationSettingGroupController::KRPrintConfigurationSettingGroupController;
    QString titleKey() const override { return QStringLiteral("cPaper"); }
    QString iconName() const override { return QStringLiteral("header-setting-icon-paper"); }
    QString analyticsScreen() const override { return QStringLiteral("/preview/paper"); }
    QList<KRPrintConfigurationController::Ptr> makeChildren() override;
    bool isAvailable() const override;
};

// Orientation and two-sided printing; not for photos nor print locations, and only with one of them.
class KRPrintConfigurationLayoutController : public KRPrintConfigurationSettingGroupController
{
public:
    using KRPrintConfigurationSettingGroupController::KRPrintConfigurationSettingGroupController;
    QString titleKey() const override { return QStringLiteral("cLayout"); }
    QString iconName() const override { return QStringLiteral("header-setting-icon-layout"); }
    QString analyticsScreen() const override { return QStringLiteral("/preview/layout"); }
    QList<KRPrintConfigurationController::Ptr> makeChildren() override;
    bool isAvailable() const override;
};
