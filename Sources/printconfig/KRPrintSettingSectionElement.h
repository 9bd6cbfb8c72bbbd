#pragma once

#include "Sources/ui/KRTableViewSectionElement.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <functional>
#include <memory>

class GBPrintInfo;
class KRPrintSettingSectionElement;

// Whatever reports setting changes: rows and value screens.
class MPSettingsChangeNotifier
{
public:
    virtual ~MPSettingsChangeNotifier() = default;
};

// Told of setting changes by rows and value screens.
class MPSettingsChangeNotifierDelegate
{
public:
    virtual ~MPSettingsChangeNotifierDelegate() = default;
    virtual void settingsChangeNotifierWillBeginSettingChange(
        MPSettingsChangeNotifier * /*notifier*/, const QString & /*setting*/)
    { }
    virtual void settingsChangeNotifierDidChangeSetting(MPSettingsChangeNotifier * /*notifier*/,
        const QString & /*setting*/, const QVariant & /*from*/, const QVariant & /*to*/)
    { }
};

// The base of every setting row of the phone print-settings screen. Row classes register by setting name; a name
// without a class gets the default row.
class KRPrintSettingSectionElement : public KRTableViewSectionElement,
                                     public MPSettingsChangeNotifier,
                                     public MPSettingsChangeNotifierDelegate
{
public:
    using Ptr = std::shared_ptr<KRPrintSettingSectionElement>;
    using Factory = std::function<Ptr(const QString &setting, const std::shared_ptr<GBPrintInfo> &printInfo)>;

    KRPrintSettingSectionElement(const QString &setting, const std::shared_ptr<GBPrintInfo> &printInfo);

    // A later registration for the same name replaces the earlier.
    static void registerPrintSettingSectionElementClass(const Factory &factory, const QString &setting);
    static void unregisterPrintSettingSectionElementClass(const QString &setting);
    static Ptr printSettingSectionElementForSetting(
        const QString &setting, const std::shared_ptr<GBPrintInfo> &printInfo);

    QString name() const override { return m_settingName; }
    QString settingName() const { return m_settingName; }
    std::shared_ptr<GBPrintInfo> printInfo() const { return m_printInfo; }
    MPSettingsChangeNotifierDelegate *delegate() const { return m_delegate; }
    void setDelegate(MPSettingsChangeNotifierDelegate *delegate) { m_delegate = delegate; }

    // The printer lists the setting as changeable and is available.
    virtual bool isAvailable() const;
    // A change reported by a screen this row opened goes on to the row's delegate.
    void settingsChangeNotifierDidChangeSetting(
        MPSettingsChangeNotifier *notifier, const QString &setting, const QVariant &from, const QVariant &to) override;
    // Told after the screen's UI builder styled the cell, so that the row's own colours win.
    virtual void didSetupCell() { }

protected:
    // Whether the print info's printer can be used now; a binding that is not a printer counts as available.
    bool isPrinterAvailable() const;
    void notifyDelegateDidChangeSetting(const QString &setting, const QVariant &from, const QVariant &to);
    // The analytics screen of this setting's value screen, when it has one.
    void trackValueScreen() const;
    // A value-1 cell of the row: the title on the left, the value on the right.
    platform::ui::TableViewCell *valueRowCell(const QString &title, const QString &reuseIdentifier = QString());
    // The look of a row that offers a choice or does not: accessory, selection and (optionally) the value colour.
    static void applyChoiceLook(platform::ui::TableViewCell *cell, bool offersChoice, bool colourValue = true);

private:
    QString m_settingName;
    std::shared_ptr<GBPrintInfo> m_printInfo;
    MPSettingsChangeNotifierDelegate *m_delegate = nullptr;
};
