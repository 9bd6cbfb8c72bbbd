/*
 * Declares the controllers that put single print settings, such as quality, paper size or duplex,
 * into a group's bar. The abstract base does the shared work: making the bar item, opening a grid,
 * wiring it and relaying changes. Subclasses supply four strings and, where needed, a rule for
 * when the setting is offered, their own grid class or their own pictures. An intermediate class
 * covers settings whose pictures are looked up by setting name and value.
 */
#pragma once

#include "KRPrintConfigurationDetailsController.h"
#include "KRSettingGridViewController.h"

// A setting of a group's bar: opening it shows a fresh grid of the setting's values over the preview.
// The grid reports to it, and it reports on to its group.
class KRPrintConfigurationSettingController : public KRPrintConfigurationDetailsController,
                                              public KRSettingGridViewControllerDatasource,
                                              public MPSettingsChangeNotifierDelegate
{
public:
    using KRPrintConfigurationDetailsController::KRPrintConfigurationDetailsController;
    // Cuts the grid's delegate and datasource links if they still point to this object.
    ~KRPrintConfigurationSettingController() override;

    // Key of the setting. It is given to the grid when that is created and, in the table-backed
    // subclasses, to the picture lookup, so it must match the key used there.
    virtual QString settingName() const = 0;
    // The item's title key and icon; the selected icon is the icon's name with "-active".
    virtual QString titleKey() const = 0;
    virtual QString iconName() const = 0;
    // Path reported whenever the setting opens. The subclasses here extend the path of their
    // group, so "/preview/paper" becomes "/preview/paper/size".
    virtual QString analyticsScreen() const = 0;

    void setup() override;
    // Replaces the grid on each call, so state held by an earlier grid does not carry over.
    void appearAnimated(bool animated) override;
    void update() override;
    // Passes the print info to an open grid as well as to the base class.
    void setPrintInfo(const std::shared_ptr<GBPrintInfo> &printInfo) override;
    // Moves the delegate and datasource links from the old grid to the new one. A controller that
    // is not a setting grid is accepted but gets no links.
    void setDetailsViewController(const std::shared_ptr<platform::ui::ViewController> &controller) override;
    // A new grid for the setting.
    virtual std::shared_ptr<KRSettingGridViewController> newSettingController();
    KRSettingGridViewController *settingsViewController() const;

    // Passes the setting's name, old value and new value on unchanged. An override that does not
    // call it keeps the change from reaching the group.
    void settingsChangeNotifierDidChangeSetting(
        MPSettingsChangeNotifier *notifier, const QString &setting, const QVariant &from, const QVariant &to) override;
    // No picture by default. Paper size and orientation keep this default and bring their own grid
    // class instead.
    QImage settingGridViewControllerRequiresImageForValue(KRSettingGridViewController *, const QVariant &) override
    {
        return {};
    }
};

// Settings whose pictures come from the picture table of their name.
class KRPrintConfigurationTableSettingController : public KRPrintConfigurationSettingController
{
public:
    using KRPrintConfigurationSettingController::KRPrintConfigurationSettingController;
    // Asks for the picture by settingName() and value, so a subclass needs no picture code of its
    // own.
    QImage settingGridViewControllerRequiresImageForValue(
        KRSettingGridViewController *, const QVariant &value) override;
};

// Adds no availability rule, so it follows the one it inherits, unlike the colour setting it is
// grouped with.
class KRPrintConfigurationQualityController : public KRPrintConfigurationTableSettingController
{
public:
    using KRPrintConfigurationTableSettingController::KRPrintConfigurationTableSettingController;
    QString settingName() const override { return QStringLiteral("quality"); }
    QString titleKey() const override { return QStringLiteral("cQuality"); }
    QString iconName() const override { return QStringLiteral("header-setting-icon-quality"); }
    QString analyticsScreen() const override { return QStringLiteral("/preview/color-quality/quality"); }
};

class KRPrintConfigurationColorController : public KRPrintConfigurationTableSettingController
{
public:
    using KRPrintConfigurationTableSettingController::KRPrintConfigurationTableSettingController;
    QString settingName() const override { return QStringLiteral("colorMode"); }
    QString titleKey() const override { return QStringLiteral("cColor"); }
    QString iconName() const override { return QStringLiteral("header-setting-icon-color"); }
    QString analyticsScreen() const override { return QStringLiteral("/preview/color-quality/color"); }
    // Not for a monochrome printer, and only while the colour option is set.
    bool isAvailable() const override;
};

// Does not use the picture table; its values are shown by the grid class that
// newSettingController() creates.
class KRPrintConfigurationPaperSizeController : public KRPrintConfigurationSettingController
{
public:
    using KRPrintConfigurationSettingController::KRPrintConfigurationSettingController;
    QString settingName() const override { return QStringLiteral("paper-option"); }
    QString titleKey() const override { return QStringLiteral("cSize"); }
    QString iconName() const override { return QStringLiteral("header-setting-icon-size"); }
    QString analyticsScreen() const override { return QStringLiteral("/preview/paper/size"); }
    std::shared_ptr<KRSettingGridViewController> newSettingController() override;
    // A photo is drawn again on its new paper before the change goes up.
    void settingsChangeNotifierDidChangeSetting(
        MPSettingsChangeNotifier *notifier, const QString &setting, const QVariant &from, const QVariant &to) override;
};

// Adds no availability rule either, so it stays in the paper group when the type setting drops out
// for documents.
class KRPrintConfigurationPaperSourceController : public KRPrintConfigurationTableSettingController
{
public:
    using KRPrintConfigurationTableSettingController::KRPrintConfigurationTableSettingController;
    QString settingName() const override { return QStringLiteral("paperSource"); }
    QString titleKey() const override { return QStringLiteral("cSource"); }
    QString iconName() const override { return QStringLiteral("header-setting-icon-source"); }
    QString analyticsScreen() const override { return QStringLiteral("/preview/paper/source"); }
};

// Its availability rests on the preset category alone; the printer is not asked.
class KRPrintConfigurationPaperTypeController : public KRPrintConfigurationTableSettingController
{
public:
    using KRPrintConfigurationTableSettingController::KRPrintConfigurationTableSettingController;
    QString settingName() const override { return QStringLiteral("media"); }
    QString titleKey() const override { return QStringLiteral("cType"); }
    QString iconName() const override { return QStringLiteral("header-setting-icon-type"); }
    QString analyticsScreen() const override { return QStringLiteral("/preview/paper/type"); }
    // Photos only.
    bool isAvailable() const override;
};

class KRPrintConfigurationOrientationController : public KRPrintConfigurationSettingController
{
public:
    using KRPrintConfigurationSettingController::KRPrintConfigurationSettingController;
    QString settingName() const override { return QStringLiteral("orientation"); }
    QString titleKey() const override { return QStringLiteral("cOrientation"); }
    QString iconName() const override { return QStringLiteral("header-setting-icon-orientation"); }
    QString analyticsScreen() const override { return QStringLiteral("/preview/layout/orientation"); }
    // While the user chooses the orientation (orientation mode 1).
    bool isAvailable() const override;
    // Returns a grid type of its own. The base class wires it like the plain grid, since it finds
    // it by casting to KRSettingGridViewController.
    std::shared_ptr<KRSettingGridViewController> newSettingController() override;
};

// Pictures and titles both vary with the kind of printer, so it answers the grid's two questions
// itself rather than through the picture table.
class KRPrintConfigurationDuplexController : public KRPrintConfigurationSettingController
{
public:
    using KRPrintConfigurationSettingController::KRPrintConfigurationSettingController;
    // isAvailable() looks for this same name among the printer's changeable settings, as a
    // separate literal; the two must change together.
    QString settingName() const override { return QStringLiteral("duplex-mode"); }
    QString titleKey() const override { return QStringLiteral("cTwoSided"); }
    QString iconName() const override { return QStringLiteral("header-setting-icon-2sided"); }
    QString analyticsScreen() const override { return QStringLiteral("/preview/layout/two-sided"); }
    // When the printer lets two-sided printing change.
    bool isAvailable() const override;
    QImage settingGridViewControllerRequiresImageForValue(
        KRSettingGridViewController *, const QVariant &value) override;
    std::optional<QString> settingGridViewControllerRequiresTitleForValue(
        KRSettingGridViewController *, const QVariant &value) override;

private:
    // Chooses between the cloud look and the ordinary look of a value; false without print info.
    bool isCloudSelected() const;
};
