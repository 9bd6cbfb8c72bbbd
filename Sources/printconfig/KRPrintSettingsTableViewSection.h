#pragma once

#include "KRPrintSettingSectionElement.h"

#include "Sources/ui/KRElementsTableViewSection.h"

#include <QtCore/QStringList>

class KRDisclosureTableViewSectionElement;

// The setting rows of a print info: main rows, then, while disclosed, the optional rows, and a "more options" row
// last whenever an optional row could be shown.
class KRPrintSettingsTableViewSection : public KRElementsTableViewSection, public MPSettingsChangeNotifierDelegate
{
    Q_OBJECT

public:
    KRPrintSettingsTableViewSection(const QStringList &settingsNames, const QStringList &optionalSettingsNames,
        const std::shared_ptr<GBPrintInfo> &printInfo);
    ~KRPrintSettingsTableViewSection() override;

    // The section of an ordinary printer.
    static std::shared_ptr<KRPrintSettingsTableViewSection> printSettingsTableViewSection(
        const std::shared_ptr<GBPrintInfo> &printInfo, quint64 options);
    // The section of a print location; null when it has none.
    static std::shared_ptr<KRPrintSettingsTableViewSection> MSVPrintSettingsTableViewSection(
        const std::shared_ptr<GBPrintInfo> &printInfo, quint64 options);

    QList<std::shared_ptr<KRTableViewSectionElement>> elements() const override;
    void updateAnimated(bool animated) override;
    std::shared_ptr<platform::ui::ViewController> contentViewControllerForRowAtIndex(quint64 row) override;

    QList<KRPrintSettingSectionElement::Ptr> settingElements() const { return m_settingElements; }
    QStringList settingsNames() const { return m_settingsNames; }
    QStringList optionalSettingsNames() const { return m_optionalSettingsNames; }
    std::shared_ptr<GBPrintInfo> printInfo() const { return m_printInfo; }
    bool isDisclosed() const { return m_disclosed; }
    void setDisclosed(bool disclosed) { setDisclosed(disclosed, false); }
    void setDisclosed(bool disclosed, bool animated);
    // Whether at least one optional row would be shown.
    bool canBeDisclosed() const;
    std::shared_ptr<KRDisclosureTableViewSectionElement> disclosureElement() const { return m_disclosureElement; }

    // The available elements of these settings, this section their delegate.
    QList<KRPrintSettingSectionElement::Ptr> newSettingElementsWithSettingNames(const QStringList &names);
    static KRIndexSet indexesWithRange(quint64 location, quint64 length);

    void settingsChangeNotifierDidChangeSetting(
        MPSettingsChangeNotifier *notifier, const QString &setting, const QVariant &from, const QVariant &to) override;

private:
    QStringList m_settingsNames;
    QStringList m_optionalSettingsNames;
    std::shared_ptr<GBPrintInfo> m_printInfo;
    QList<KRPrintSettingSectionElement::Ptr> m_settingElements;
    std::shared_ptr<KRDisclosureTableViewSectionElement> m_disclosureElement;
    bool m_disclosed = false;
};
