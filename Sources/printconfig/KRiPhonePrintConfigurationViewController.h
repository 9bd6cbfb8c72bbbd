#pragma once

#include "KRPrintConfigurationViewController.h"
#include "KRPrintSettingSectionElement.h"

#include "Sources/ui/KRTableViewController.h"
#include "Sources/ui/KRTableViewSection.h"
#include "Spoolcraft/PrintService/core/GBPrintersManager.h"

#include <QtCore/QMap>
#include <QtCore/QSet>

#include <memory>
#include <optional>

class KRPrintSettingsTableViewSection;
class MPChangeableSettingsTableViewController;

// The phone print-settings screen: a grouped table of the printer, a print location's sections, the setting rows of
// the print info and a cloud printer's e-mail address. Rows open value screens that write into the print info at
// once; the screen follows their reports, tells the preview when the document must be laid out again, and stores
// the print info as its printer's last-used settings when it goes off screen.
class KRiPhonePrintConfigurationViewController : public KRTableViewController,
                                                 public KRPrintConfigurationViewController,
                                                 public KRTableViewSectionDelegate,
                                                 public MPSettingsChangeNotifierDelegate,
                                                 public GBPrintersManagerDelegate
{
    Q_OBJECT

public:
    using Sections = QList<std::shared_ptr<KRTableViewSection>>;

    // Both follow the printers manager (the shared one when null). A screen for a printer alone starts with options
    // 15 and has no print info.
    explicit KRiPhonePrintConfigurationViewController(
        const GBPrinter::Ptr &printer, GBPrintersManager *printersManager = nullptr);
    explicit KRiPhonePrintConfigurationViewController(
        const std::shared_ptr<GBPrintInfo> &printInfo, GBPrintersManager *printersManager = nullptr);
    ~KRiPhonePrintConfigurationViewController() override;

    // The look of this screen and of its value screens; done when the library loads and again for every new screen
    // (a test may have reset the builders).
    static void registerUIBuilders();

    // KRPrintConfigurationViewController
    void updateConfiguration() override;
    void updateAttributes() override { }
    quint64 configurationOptions() const override { return m_configurationOptions; }
    void setConfigurationOptions(quint64 options) override;
    std::shared_ptr<GBPrintInfo> printInfo() const override { return m_printInfo; }
    void setPrintInfo(const std::shared_ptr<GBPrintInfo> &printInfo) override;
    KRPrintConfigurationViewControllerDelegate *delegate() const override { return m_delegate; }
    void setDelegate(KRPrintConfigurationViewControllerDelegate *delegate) override { m_delegate = delegate; }
    KRPrintConfigurationViewControllerDataSource *dataSource() const override { return m_dataSource; }
    void setDataSource(KRPrintConfigurationViewControllerDataSource *dataSource) override { m_dataSource = dataSource; }

    GBPrinter::Ptr printer() const { return m_printer; }
    void setPrinter(const GBPrinter::Ptr &printer) { m_printer = printer; }
    const Sections &sections();
    void setSections(const Sections &sections);
    // The first settings section, or null.
    KRPrintSettingsTableViewSection *printSettingsTableViewSection();
    // Settings changed since the preview last laid the document out.
    QSet<QString> &changedSettingsNames() { return m_changedSettingsNames; }
    // Value screen's setting -> the settings whose change makes the preview lay the document out first.
    QMap<QString, QSet<QString>> settingsUpdateMap() const;
    std::shared_ptr<MPChangeableSettingsTableViewController> settingViewController() const
    {
        return m_settingViewController;
    }
    // Becomes the delegate of the new value screen and leaves the old one.
    void setSettingViewController(const std::shared_ptr<MPChangeableSettingsTableViewController> &controller);

    void rebuildSections();
    void update();

    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    int numberOfSectionsInTableView(platform::ui::TableView *tableView) override;
    int numberOfRowsInSection(platform::ui::TableView *tableView, int section) override;
    platform::ui::TableViewCell *cellForRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    std::optional<QString> titleForHeaderInSection(platform::ui::TableView *tableView, int section) override;
    std::optional<qreal> heightForRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    std::optional<qreal> heightForHeaderInSection(platform::ui::TableView *tableView, int section) override;
    platform::ui::View *viewForHeaderInSection(platform::ui::TableView *tableView, int section) override;
    void didSelectRowAtIndexPath(platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;

    void tableViewSectionDidReloadRowsAtIndexes(KRTableViewSection *section, const KRIndexSet &rows) override;
    void tableViewSectionDidInsertRowsAtIndexes(KRTableViewSection *section, const KRIndexSet &rows) override;
    void tableViewSectionDidRemoveRowsAtIndexes(KRTableViewSection *section, const KRIndexSet &rows) override;
    void tableViewSectionNeedsReload(KRTableViewSection *section) override;
    void tableViewSectionNeedsShowViewController(
        KRTableViewSection *section, const std::shared_ptr<platform::ui::ViewController> &viewController) override;

    void settingsChangeNotifierWillBeginSettingChange(
        MPSettingsChangeNotifier *notifier, const QString &setting) override;
    void settingsChangeNotifierDidChangeSetting(
        MPSettingsChangeNotifier *notifier, const QString &setting, const QVariant &from, const QVariant &to) override;

    void printersManagerCurrentPrinterDidChange(GBPrintersManager *manager, const GBPrinter::Ptr &printer,
        const GBPrinter::Ptr &oldPrinter, qint32 reason) override;
    void printersManagerPrinterAvailabilityDidChange(
        GBPrintersManager *manager, const GBPrinter::Ptr &printer, qint32 availability) override;
    void printersManagerDidStop(GBPrintersManager *manager) override;

private:
    std::shared_ptr<KRTableViewSection> sectionAt(int index);
    int indexOfSection(const KRTableViewSection *section);
    std::vector<platform::ui::IndexPath> indexPaths(KRTableViewSection *section, const KRIndexSet &rows);
    void reloadTable();
    void setTableInteractionEnabled(bool enabled);
    void dropSections();

    GBPrintersManager &m_printersManager;
    std::shared_ptr<GBPrintInfo> m_printInfo;
    GBPrinter::Ptr m_printer;
    Sections m_sections;
    bool m_sectionsBuilt = false;
    // The disclosed state the next settings section starts with, after an availability change.
    std::optional<bool> m_pendingDisclosed;
    QSet<QString> m_changedSettingsNames;
    quint64 m_configurationOptions;
    KRPrintConfigurationViewControllerDelegate *m_delegate = nullptr;
    KRPrintConfigurationViewControllerDataSource *m_dataSource = nullptr;
    std::shared_ptr<MPChangeableSettingsTableViewController> m_settingViewController;
};
