#pragma once

#include "Sources/shell/KRActivationManagerViewController.h"
#include "Sources/ui/KRViewController.h"
#include "Spoolcraft/PrintService/core/GBPrintService.h"
#include "Spoolcraft/PrintService/core/GBPrinter.h"
#include "Spoolcraft/PrintService/core/GBPrintersManager.h"
#include "Spoolcraft/PrintService/core/MPService.h"
#include "platform/Scheduler.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/TextField.h"

#include <QtCore/QPointer>

#include <functional>
#include <memory>

class KRAddPrinterController;
class MPActivityView;

namespace platform::ui {
class Label;
class ScrollView;
class View;
} // namespace platform::ui

class KRAddPrintControllerDelegate
{
public:
    virtual ~KRAddPrintControllerDelegate() = default;
    // Yes when a printer was added.
    virtual void addPrinterControllerDidFinishSuccessfully(KRAddPrinterController *, bool) { }
};

// The table of known printers matching the typed text, as the add-printer screen drives it.
class KRAddPrinterSearchResultsDelegate
{
public:
    virtual ~KRAddPrinterSearchResultsDelegate() = default;
    // A null printer when the row has none.
    virtual void searchResultsDidSelectPrinter(const GBPrinter::Ptr &printer) = 0;
    // The matches changed.
    virtual void searchResultsDidChange() = 0;
};

class KRAddPrinterSearchResults
{
public:
    virtual ~KRAddPrinterSearchResults() = default;
    virtual platform::ui::ViewController *viewController() = 0;
    virtual QString searchString() const = 0;
    virtual void setSearchString(const QString &text) = 0;
    virtual void setFoundPrinters(const QList<GBPrinter::Ptr> &printers) = 0;
    // Searches again for the search string.
    virtual void update() = 0;
    virtual int numberOfSearchResults() const = 0;
    virtual void setDelegate(KRAddPrinterSearchResultsDelegate *delegate) = 0;
    // The table view whose insets follow the keyboard; null when it has none.
    virtual platform::ui::ScrollView *scrollView() = 0;
};

// The modal screen on which the user adds a printer that discovery did not find, by the IP
// address of a network printer or the e-mail address of a cloud printer. An added printer becomes
// a favourite and the current printer.
class KRAddPrinterController : public KRViewController,
                               public platform::ui::TextFieldDelegate,
                               public MPServiceDelegate,
                               public KRActivationManagerViewControllerDelegate,
                               public KRAddPrinterSearchResultsDelegate
{
    Q_OBJECT

public:
    // Settings, read when used, with our defaults.
    static inline const QString PrinterMailSuffixKey = QStringLiteral("KRPrinterMailSuffix");
    static inline const QString DefaultPrinterMailSuffix = QStringLiteral("@print.orvio.example");
    static inline const QString RawPrintPortKey = QStringLiteral("KRRawPrintPort");
    static constexpr quint16 DefaultRawPrintPort = 9100;

    // Makes the cloud print service of a printer's e-mail address; filled by the cloud print
    // subsystem. Unfilled, an address of a signed-in user finds no printer.
    using CloudPrintServiceFactory = std::function<GBPrintService::Ptr(const QString &email, bool addedManually)>;
    static void setCloudPrintServiceFactory(CloudPrintServiceFactory factory);
    static CloudPrintServiceFactory cloudPrintServiceFactory();
    // Makes the table of matching known printers; unfilled, no table shows.
    using SearchResultsFactory = std::function<std::unique_ptr<KRAddPrinterSearchResults>(GBPrintersManager *)>;
    static void setSearchResultsFactory(SearchResultsFactory factory);
    static SearchResultsFactory searchResultsFactory();

    // "@" and the domain under which the cloud print service reaches printers.
    static QString printerMailSuffix();
    static quint16 rawPrintPort();

    KRAddPrinterController();
    explicit KRAddPrinterController(GBPrintersManager *printersManager);
    ~KRAddPrinterController() override;

    QString nibName() const { return QStringLiteral("AddPrinter"); }
    int closeButtonSide() const override { return 1; }
    QString closeButtonTitle() const override;
    int shouldSetupCloseButton() const override { return KRCloseButtonNever; }

    KRAddPrintControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(KRAddPrintControllerDelegate *delegate) { m_delegate = delegate; }
    GBPrintersManager *printersManager() const { return m_printersManager; }
    GBPrintService::Ptr printService() const { return m_printService; }
    void setPrintService(const GBPrintService::Ptr &service);

    platform::ui::TextField *printerAddressTextField() const { return m_printerAddressTextField; }
    platform::ui::Label *printerEmailLabel() const { return m_printerEmailLabel; }
    platform::ui::View *contentView() const { return m_contentView; }
    MPActivityView *activityView();
    KRAddPrinterSearchResults *searchViewController();
    bool isSearchResultsShown() const;
    KRActivationManagerViewController *activationController();
    QString addressEntered() const { return m_addressEntered; }
    platform::ui::EdgeInsets searchControllerInsets() const { return m_searchControllerInsets; }
    bool isSearchControllerAutoAdjustsInsets() const { return m_searchControllerAutoAdjustsInsets; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void layoutViews() override;

    // The close button: finishes without a printer.
    void closeTapped();
    // Take the already validated text.
    void findPrinterWithIPAddress(const QString &address);
    void findPrinterWithEmailAddress(const QString &address);
    // Drops the print service; no further callbacks reach the screen.
    void stopFind();
    void postDidFinishSuccessfully(bool success);

    // Text field.
    void textFieldDidBeginEditing(platform::ui::TextField *field) override;
    void textFieldDidEndEditing(platform::ui::TextField *field) override;
    std::optional<bool> textFieldShouldChangeCharacters(
        platform::ui::TextField *field, int location, int length, const QString &replacement) override;
    std::optional<bool> textFieldShouldClear(platform::ui::TextField *field) override;
    std::optional<bool> textFieldShouldReturn(platform::ui::TextField *field) override;

    // Print service.
    void serviceDidResolveAttributes(MPService *service) override;
    void serviceDidNotResolve(MPService *service, const platform::ErrorPtr &error) override;

    // Result table.
    void searchResultsDidSelectPrinter(const GBPrinter::Ptr &printer) override;
    void searchResultsDidChange() override;

    // Keyboard.
    void keyboardDidShow(const QVariantMap &info) override;
    void keyboardWillHide(const QVariantMap &info) override;

    void activationManagerWillClose(KRActivationManagerViewController *controller) override;

private:
    void setupSearchResult(const QString &text);
    void showSearchResults();
    void hideSearchResults();
    void updateFontForPlaceholderShown(bool shown);
    void addResolvedPrinter(const GBPrinter::Ptr &printer);
    void showActivityView();
    void hideActivityView();
    void showAlert(const QString &titleKey, const QString &messageKey, const QString &cancelKey);
    void showAlertForResolveError(const platform::ErrorPtr &error);
    void cancelDelayedSearch();
    QString trimmedFieldText() const;

    GBPrintersManager *m_printersManager;
    KRAddPrintControllerDelegate *m_delegate = nullptr;
    GBPrintService::Ptr m_printService;
    QPointer<platform::ui::TextField> m_printerAddressTextField;
    QPointer<platform::ui::Label> m_printerEmailLabel;
    QPointer<platform::ui::View> m_contentView;
    QPointer<MPActivityView> m_activityView;
    std::unique_ptr<KRAddPrinterSearchResults> m_searchViewController;
    std::shared_ptr<KRActivationManagerViewController> m_activationController;
    QString m_addressEntered;
    platform::ui::EdgeInsets m_searchControllerInsets;
    bool m_searchControllerAutoAdjustsInsets = false;
    std::unique_ptr<platform::Timer> m_delayedSearch;
};
