/*
 * Drives a form that takes an IP address or an e-mail address and turns it into a chosen printer.
 * Text typed into the field first filters a table of known printers; the return key validates the
 * text and either picks a known printer or creates a print service and resolves it. One service at
 * a time is held in m_printService, and its callbacks end in an added printer or in an alert with
 * the typed text restored. An e-mail address needs a signed-in cloud user, so that path can detour
 * through activation and then retry. Successful paths go through addResolvedPrinter and then
 * postDidFinishSuccessfully, which tells the delegate and closes the screen.
 */
#include "KRAddPrinterController.h"

#include "Sources/ui/KRAlertController.h"
#include "Sources/ui/MPActivityView.h"
#include "Sources/ui/MPUIManager.h"
#include "Spoolcraft/PrintService/core/KRFavoritesPrinterManager.h"
#include "Spoolcraft/PrintService/core/KRPrintServicesAccountManagerBinding.h"
#include "Spoolcraft/PrintService/raster/TRAKIPPrintService.h"
#include "foundation/GBHTTPResponse.h"
#include "foundation/KRGATracker.h"
#include "foundation/KRIPAddress.h"
#include "foundation/MPReachability.h"
#include "foundation/StringExtension.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Font.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QFontMetricsF>
#include <QtWidgets/QLineEdit>

#include <chrono>

namespace {

constexpr qreal AddPrinterFieldFontSize = 18;
constexpr qreal AddPrinterFieldMinimumFontSize = 10;
// The error code of a failed request, and of no Internet connection.
constexpr qint64 AddPrinterRequestFailedCode = 2;
constexpr qint64 AddPrinterNotConnectedCode = -1009;

// Holding the factory in a function-local static means it is built on first use, so another file
// may register its factory during static initialisation without depending on the order of files.
// Until then the std::function is empty and tests false, which callers check before calling it.
KRAddPrinterController::CloudPrintServiceFactory &addPrinterCloudFactory()
{
    static KRAddPrinterController::CloudPrintServiceFactory factory;
    return factory;
}

KRAddPrinterController::SearchResultsFactory &addPrinterSearchResultsFactory()
{
    static KRAddPrinterController::SearchResultsFactory factory;
    return factory;
}

bool addPrinterIsTablet()
{
    return platform::Device::current().userInterfaceIdiom() == platform::Device::UserInterfaceIdiom::Pad;
}

// The status of the HTTP response an error carries; 0 without one.
int addPrinterHTTPStatus(const platform::Error &error)
{
    // The response can sit in the user info as either of two pointer types. QVariant::value gives
    // a null pointer when the stored type does not match, so each type is tried in turn, and a
    // missing key falls through both to 0.
    const QVariant response = error.userInfo().value(QStringLiteral("HTTPResponseErrorKey"));
    if (const auto collected = response.value<GBHTTPResponsePtr>())
        return collected->statusCode();
    if (const auto plain = response.value<platform::HTTPURLResponsePtr>())
        return plain->statusCode();
    return 0;
}

} // namespace

void KRAddPrinterController::setCloudPrintServiceFactory(CloudPrintServiceFactory factory)
{
    addPrinterCloudFactory() = std::move(factory);
}

void KRAddPrinterController::setSearchResultsFactory(SearchResultsFactory factory)
{
    addPrinterSearchResultsFactory() = std::move(factory);
}

KRAddPrinterController::CloudPrintServiceFactory KRAddPrinterController::cloudPrintServiceFactory()
{
    return addPrinterCloudFactory();
}

KRAddPrinterController::SearchResultsFactory KRAddPrinterController::searchResultsFactory()
{
    return addPrinterSearchResultsFactory();
}

QString KRAddPrinterController::printerMailSuffix()
{
    // The setting is repaired before it is judged: spaces go, and a bare domain gains its "@". An
    // empty setting or a lone "@" is shorter than two characters and gives the default. The result
    // therefore starts with "@", which textFieldDidBeginEditing relies on to place the cursor.
    QString suffix = platform::UserDefaults::standard().stringForKey(PrinterMailSuffixKey).trimmed();
    if (!suffix.isEmpty() && !suffix.startsWith(QLatin1Char('@')))
        suffix.prepend(QLatin1Char('@'));
    // Only a suffix that makes a valid address of a valid local part is used.
    if (suffix.size() < 2 || !MPExtension::isValidEmailAddress(QStringLiteral("a") + suffix))
        return DefaultPrinterMailSuffix;
    return suffix;
}

quint16 KRAddPrinterController::rawPrintPort()
{
    bool ok = false;
    const int port = platform::UserDefaults::standard().objectForKey(RawPrintPortKey).toInt(&ok);
    // Accepts 1 to 65535. A missing or non-numeric setting leaves ok false, and 0 or 70000 fails
    // the range test before the cast to quint16 could wrap it to another port; these cases give
    // 9100.
    return ok && port > 0 && port <= 0xffff ? quint16(port) : DefaultRawPrintPort;
}

KRAddPrinterController::KRAddPrinterController()
    : KRAddPrinterController(&GBPrintersManager::defaultManager())
{ }

// The manager is borrowed and not deleted here, so it has to outlive the screen.
KRAddPrinterController::KRAddPrinterController(GBPrintersManager *printersManager)
    : m_printersManager(printersManager)
{
    setTitle(platform::localizedString(QStringLiteral("cAddPrinter")));
}

KRAddPrinterController::~KRAddPrinterController()
{
    // The timer, the service, the table, the activation controller and the text field each hold a
    // way to call back into this object, so each is cut off here. The service and the activation
    // controller are shared pointers and may live on with other holders, which is why dropping our
    // reference is not enough and the delegate is removed as well.
    cancelDelayedSearch();
    unsubsribeFromKeyboardNotifications();
    setPrintService(nullptr);
    if (m_searchViewController)
        m_searchViewController->setDelegate(nullptr);
    if (m_activationController)
        m_activationController->removeDelegate(this);
    if (m_printerAddressTextField)
        m_printerAddressTextField->setDelegate(nullptr);
    // While search results show, the instruction label is off the view and owned by nobody else.
    if (m_printerEmailLabel && !m_printerEmailLabel->superview())
        delete m_printerEmailLabel.data();
}

QString KRAddPrinterController::closeButtonTitle() const
{
    return platform::localizedString(QStringLiteral("cCancel"));
}

void KRAddPrinterController::setPrintService(const GBPrintService::Ptr &service)
{
    // Setting the same service again must not register this screen as its delegate a second time.
    // Otherwise the old service loses its delegate before the member is replaced, so only the
    // current service is left reporting here. Passing null just detaches.
    if (service == m_printService)
        return;
    if (m_printService)
        m_printService->removeDelegate(this);
    m_printService = service;
    if (m_printService)
        m_printService->addDelegate(this);
}

// Views.

void KRAddPrinterController::viewDidLoad()
{
    KRViewController::viewDidLoad();
    const auto builder = UIBuilderOrPlain(this);
    builder->setupHolderView(view());

    m_contentView = new platform::ui::View;
    m_contentView->setBackgroundColor(Qt::transparent);
    m_contentView->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    view()->addSubview(m_contentView);

    m_printerAddressTextField = new platform::ui::TextField;
    m_printerAddressTextField->setPlaceholder(platform::localizedString(QStringLiteral("cAddPrinterTooltip")));
    m_printerAddressTextField->setReturnKeyType(platform::ui::TextField::ReturnKeyType::Done);
    m_printerAddressTextField->setKeyboardType(platform::ui::TextField::KeyboardType::EmailAddress);
    m_printerAddressTextField->setClearButtonMode(platform::ui::TextField::ViewMode::WhileEditing);
    m_printerAddressTextField->setFont(builder->defaultFontOfSize(AddPrinterFieldFontSize));
    m_printerAddressTextField->setDelegate(this);
    view()->addSubview(m_printerAddressTextField);
    // The font is set once now and again in layoutViews, because the size that fits the
    // placeholder depends on the field's final width.
    updateFontForPlaceholderShown(true);
    builder->setupTextField(m_printerAddressTextField);

    m_printerEmailLabel = new platform::ui::Label;
    m_printerEmailLabel->setText(platform::localizedString(QStringLiteral("cPrinterEmailIPAddressInstruction")));
    m_printerEmailLabel->setFont(builder->defaultFontOfSize(14));
    m_printerEmailLabel->setNumberOfLines(0);
    m_printerEmailLabel->setBackgroundColor(Qt::transparent);
    const qreal grey = addPrinterIsTablet() ? 118.0 / 255.0 : 0.55;
    m_printerEmailLabel->setTextColor(QColor::fromRgbF(float(grey), float(grey), float(grey), 1));
    view()->addSubview(m_printerEmailLabel);
}

void KRAddPrinterController::layoutViews()
{
    // The field exists only after viewDidLoad, and the other views used below are created along
    // with it, so this one test covers a layout pass that comes too early.
    if (!m_printerAddressTextField)
        return;
    const QRectF bounds = view()->bounds();
    const qreal margin = addPrinterIsTablet() ? 30 : 15;
    m_contentView->setFrame(bounds);
    m_printerAddressTextField->setFrame(QRectF(margin, 20, bounds.width() - 2 * margin, 40));
    // The huge height leaves the text free to wrap to as many lines as the width demands, and the
    // height that comes back sizes the label. With the field ending at 20 + 40 = 60, the label
    // starts at 72.
    const QSizeF label = m_printerEmailLabel->sizeThatFits(QSizeF(bounds.width() - 2 * margin, 1e6));
    m_printerEmailLabel->setFrame(
        QRectF(margin, m_printerAddressTextField->frame().bottom() + 12, bounds.width() - 2 * margin, label.height()));
    updateFontForPlaceholderShown(m_printerAddressTextField->text().isEmpty());
}

void KRAddPrinterController::viewWillAppear(bool animated)
{
    KRViewController::viewWillAppear(animated);
    // The close button keeps the closure, so it holds a QPointer and does nothing if the screen is
    // gone by the time it runs.
    QPointer<KRAddPrinterController> guard(this);
    ViewControllerUIAdditions::setupCloseButtonWithSelector(
        this,
        [guard] {
            if (guard)
                guard->closeTapped();
        },
        ViewControllerUIAdditions::CloseButtonAsk, closeButtonSide());
    // Paired with viewWillDisappear, so that keyboard changes are followed only between the two.
    // The destructor unsubscribes too, for a screen destroyed without disappearing.
    subscribeForKeyboardNotifications();
}

void KRAddPrinterController::viewWillDisappear(bool animated)
{
    KRViewController::viewWillDisappear(animated);
    unsubsribeFromKeyboardNotifications();
}

void KRAddPrinterController::updateFontForPlaceholderShown(bool shown)
{
    if (!m_printerAddressTextField)
        return;
    // Starts from the full size on each call, so typed text gets 18 points back after a shrunken
    // placeholder, and a field that has grown wider gets a larger placeholder again.
    QFont font = UIBuilderOrPlain(this)->defaultFontOfSize(AddPrinterFieldFontSize);
    if (shown) {
        // The placeholder shrinks to the field's width, down to the minimum size.
        const qreal width = m_printerAddressTextField->textRectForBounds(m_printerAddressTextField->bounds()).width();
        const QString placeholder = m_printerAddressTextField->placeholder();
        qreal size = AddPrinterFieldFontSize;
        // Steps down by half a point, 18, 17.5, 17 and so on, measuring the text anew each time,
        // and stops at 10 even if the text is still too wide. A field with no width yet skips the
        // loop and keeps the full size instead of dropping to the minimum.
        while (width > 0 && size > AddPrinterFieldMinimumFontSize
            && QFontMetricsF(font).horizontalAdvance(placeholder) > width) {
            size = std::max(size - 0.5, AddPrinterFieldMinimumFontSize);
            font.setPointSizeF(size);
        }
    }
    m_printerAddressTextField->setFont(font);
}

MPActivityView *KRAddPrinterController::activityView()
{
    // Created on first use and hidden. The frame given here is provisional, since showActivityView
    // sets it from the field each time.
    if (!m_activityView) {
        const QRectF field = m_printerAddressTextField ? m_printerAddressTextField->frame() : QRectF();
        m_activityView = new MPActivityView(field);
        m_activityView->setContentInsets(platform::ui::EdgeInsets(-2, 0, -2, 0));
        m_activityView->setTextXOffset(6);
        if (m_printerAddressTextField)
            m_activityView->textLabel()->setTextColor(m_printerAddressTextField->textColor());
        m_activityView->textLabel()->setText(platform::localizedString(QStringLiteral("cResolvingEllipsis")));
        m_activityView->setBackgroundColor(Qt::transparent);
        m_activityView->setHidden(true);
        view()->addSubview(m_activityView);
        view()->bringSubviewToFront(m_activityView);
    }
    return m_activityView;
}

void KRAddPrinterController::showActivityView()
{
    MPActivityView *activity = activityView();
    activity->setFrame(m_printerAddressTextField->frame().adjusted(8, 0, -8, 0));
    activity->setHidden(false);
    activity->startActivity();
    // The text is saved before the field is emptied so that hideActivityView can put it back. Text
    // and placeholder are both cleared because the activity view has a transparent background and
    // lies over the field; either would show through its own text. While resolving, the entered
    // address is therefore found in m_addressEntered and not in the field.
    m_addressEntered = m_printerAddressTextField->text();
    m_printerAddressTextField->setText(QString());
    m_printerAddressTextField->setPlaceholder(QString());
}

void KRAddPrinterController::hideActivityView()
{
    // Without an activity view nothing was saved, and going on would wipe the field. Call this
    // once for each showActivityView: the saved text is cleared at the end, so a second call would
    // write an empty string into the field.
    if (!m_activityView)
        return;
    m_activityView->setHidden(true);
    m_activityView->stopActivity();
    m_printerAddressTextField->setText(m_addressEntered);
    m_printerAddressTextField->setPlaceholder(platform::localizedString(QStringLiteral("cAddPrinterTooltip")));
    m_addressEntered.clear();
}

KRActivationManagerViewController *KRAddPrinterController::activationController()
{
    // Kept for later attempts, so an activation started again uses the same controller.
    if (!m_activationController)
        m_activationController = KRActivationManagerViewController::activationViewController();
    return m_activationController.get();
}

// Result table.

KRAddPrinterSearchResults *KRAddPrinterController::searchViewController()
{
    // Made on demand, and made anew after hideSearchResults has given the previous table away.
    // Null when no factory is registered or the factory returns null, so callers must check.
    if (!m_searchViewController && addPrinterSearchResultsFactory()) {
        m_searchViewController = addPrinterSearchResultsFactory()(m_printersManager);
        if (m_searchViewController)
            m_searchViewController->setDelegate(this);
    }
    return m_searchViewController.get();
}

bool KRAddPrinterController::isSearchResultsShown() const
{
    if (!m_searchViewController)
        return false;
    platform::ui::ViewController *table = m_searchViewController->viewController();
    // isViewLoaded() is asked before view(), so that a mere question about visibility does not
    // touch a view that has not been loaded.
    return table && table->isViewLoaded() && table->view()->superview();
}

void KRAddPrinterController::setupSearchResult(const QString &text)
{
    KRAddPrinterSearchResults *results = searchViewController();
    if (!results)
        return;
    // The search string is set before update(), because the table may report a change from within
    // that call. searchResultsDidChange then comes back here with the same string, finds it equal
    // and only adjusts visibility, so the search does not start itself again. Old matches are
    // dropped first so that they are not counted for the new text.
    if (results->searchString() != text) {
        results->setFoundPrinters({});
        results->setSearchString(text);
        results->update();
    }
    if (!text.isEmpty() && results->numberOfSearchResults() >= 1)
        showSearchResults();
    else
        hideSearchResults();
}

void KRAddPrinterController::showSearchResults()
{
    if (isSearchResultsShown() || !isViewLoaded())
        return;
    platform::ui::ViewController *table = m_searchViewController->viewController();
    if (!table)
        return;
    // The label makes room for the table. It has no superview until hideSearchResults adds it
    // back, and the destructor deletes it if that never happens.
    if (m_printerEmailLabel)
        m_printerEmailLabel->removeFromSuperview();
    const qreal top = m_printerAddressTextField->frame().bottom() + 18;
    table->view()->setFrame(QRectF(0, top, view()->bounds().width(), view()->bounds().height() - top));
    // The table may first appear while the keyboard is already up, so it takes the insets that
    // keyboardDidShow stored earlier.
    if (!m_searchControllerAutoAdjustsInsets) {
        if (platform::ui::ScrollView *scroll = m_searchViewController->scrollView()) {
            scroll->setContentInset(m_searchControllerInsets);
            scroll->setScrollIndicatorInsets(m_searchControllerInsets);
        }
    }
    // Only the table's view is added here, not its controller as a child, so the appearance calls
    // are made by hand, one before and one after the view goes in. hideSearchResults mirrors them.
    table->viewWillAppear(false);
    view()->addSubview(table->view());
    table->viewDidAppear(false);
}

void KRAddPrinterController::hideSearchResults()
{
    if (!isSearchResultsShown())
        return;
    platform::ui::ViewController *table = m_searchViewController->viewController();
    if (m_printerEmailLabel)
        view()->addSubview(m_printerEmailLabel);
    table->viewWillDisappear(false);
    table->view()->removeFromSuperview();
    table->viewDidDisappear(false);
    // The delegate is cleared before ownership is given up, so the table cannot call back during
    // the time it waits for deletion. Once released, the member is null: isSearchResultsShown
    // answers false at once, and the next search builds a new table.
    m_searchViewController->setDelegate(nullptr);
    // The table may be telling of a change right now: it goes once that call is over.
    KRAddPrinterSearchResults *released = m_searchViewController.release();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [released] { delete released; }, Qt::QueuedConnection);
    m_searchControllerAutoAdjustsInsets = false;
}

void KRAddPrinterController::searchResultsDidChange()
{
    if (m_searchViewController)
        setupSearchResult(m_searchViewController->searchString());
}

void KRAddPrinterController::searchResultsDidSelectPrinter(const GBPrinter::Ptr &printer)
{
    // A row without a printer ends the screen as a cancel does, reporting false to the delegate.
    if (!printer) {
        postDidFinishSuccessfully(false);
        return;
    }
    addResolvedPrinter(printer);
    postDidFinishSuccessfully(true);
}

// Keyboard.

void KRAddPrinterController::keyboardDidShow(const QVariantMap &info)
{
    if (!isViewLoaded())
        return;
    const QRectF end = info.value(platform::ui::KeyboardFrameEndUserInfoKey).toRectF();
    // The keyboard's frame has to be brought into this view's coordinates before the two can be
    // compared. In a view 600 high with the keyboard's top at 350, the inset is 250; a keyboard
    // wholly below the view would give a negative number, which is raised to 0.
    const QRectF keyboard = view()->convertRectFromView(end, nullptr);
    m_searchControllerInsets
        = platform::ui::EdgeInsets(0, 0, 0, std::max<qreal>(0, view()->bounds().height() - keyboard.top()));
    if (isSearchResultsShown())
        m_searchControllerAutoAdjustsInsets = true;
}

void KRAddPrinterController::keyboardWillHide(const QVariantMap &)
{
    if (!m_searchControllerAutoAdjustsInsets) {
        if (m_searchViewController) {
            if (platform::ui::ScrollView *scroll = m_searchViewController->scrollView()) {
                scroll->setContentInset({});
                scroll->setScrollIndicatorInsets({});
            }
        }
        m_searchControllerInsets = {};
    }
    m_searchControllerAutoAdjustsInsets = false;
}

// Editing.

QString KRAddPrinterController::trimmedFieldText() const
{
    // Empty also when the view has not been loaded.
    return m_printerAddressTextField ? m_printerAddressTextField->text().trimmed() : QString();
}

void KRAddPrinterController::textFieldDidBeginEditing(platform::ui::TextField *field)
{
    // An empty field is filled with the mail suffix and the cursor is put before the "@", so the
    // user types just the local part. Text that is already there is left alone.
    if (field->text().isEmpty()) {
        field->setText(printerMailSuffix());
        const int at = int(field->text().indexOf(QLatin1Char('@')));
        field->lineEdit()->setCursorPosition(std::max(at, 0));
    }
    setupSearchResult(field->text().trimmed());
    updateFontForPlaceholderShown(false);
}

void KRAddPrinterController::textFieldDidEndEditing(platform::ui::TextField *field)
{
    // A suffix with nothing before it means the user typed no address, so it is removed again and
    // the placeholder can show.
    if (field->text() == printerMailSuffix()) {
        field->setText(QString());
        updateFontForPlaceholderShown(true);
    }
}

std::optional<bool> KRAddPrinterController::textFieldShouldChangeCharacters(
    platform::ui::TextField *field, int location, int length, const QString &replacement)
{
    // The field still holds the old text at this point, so the coming text is worked out here for
    // the search. Inserting "5" at location 3 of "lab@x" gives "lab5@x". Clamping keeps a range
    // outside the text harmless: location 10 in those five characters becomes 5, and the length
    // becomes 0.
    QString text = field->text();
    const int start = std::clamp(location, 0, int(text.size()));
    text.replace(start, std::clamp(length, 0, int(text.size()) - start), replacement);
    setupSearchResult(text.trimmed());
    updateFontForPlaceholderShown(text.isEmpty());
    return true;
}

std::optional<bool> KRAddPrinterController::textFieldShouldClear(platform::ui::TextField *)
{
    // The field has not been cleared yet, so the empty string is passed directly instead of being
    // read from it.
    setupSearchResult(QString());
    updateFontForPlaceholderShown(true);
    return true;
}

std::optional<bool> KRAddPrinterController::textFieldShouldReturn(platform::ui::TextField *field)
{
    hideSearchResults();
    field->resignFirstResponder();
    QString text = field->text().trimmed();

    // The IP test must come first: digits and dots are also legal in the local part of an e-mail
    // address, so an IP address could otherwise be given the mail suffix and sent to the cloud.
    // This branch also skips the Internet check below, as a network printer can be reached without
    // it.
    if (MPExtension::isValidIPAddress(text)) {
        findPrinterWithIPAddress(text);
        return true;
    }
    // A name alone is completed with the suffix, while a full address passes unchanged. Whatever
    // is neither is refused here, which is what lets the find methods take their argument as
    // validated.
    if (MPExtension::isValidEmailLocalPart(text)) {
        text += printerMailSuffix();
    } else if (!MPExtension::isValidEmailAddress(text)) {
        showAlert(QStringLiteral("cInvalidPrinterAddress"), QStringLiteral("cInvalidPrinterAddressMessage"),
            QStringLiteral("cOK"));
        return false;
    }
    if (MPReachability::reachabilityForInternetConnection()->isReachable()) {
        findPrinterWithEmailAddress(text);
        return true;
    }
    KRGATracker::trackScreen(QStringLiteral("/error-no-internet-connection"));
    showAlert(QStringLiteral("cNoInternetConnectionTitile"), QStringLiteral("cNoInternetConnectionDescription"),
        QStringLiteral("cDismiss"));
    return false;
}

// Finding.

void KRAddPrinterController::cancelDelayedSearch()
{
    m_delayedSearch.reset();
}

void KRAddPrinterController::findPrinterWithIPAddress(const QString &address)
{
    cancelDelayedSearch();
    QList<GBPrinter::Ptr> known;
    // The manager's printers are searched first, and a single available match is used without
    // contacting it. With no match, or with two or more, the address alone does not settle which
    // printer is meant, so a service is resolved instead.
    for (const GBPrinter::Ptr &printer : m_printersManager->printers()) {
        if (printer && printer->IPAddress() == address && printer->isAvailable())
            known << printer;
    }
    KRGATracker::trackScreen(QStringLiteral("/printers/add/adding"));
    if (known.size() == 1) {
        addResolvedPrinter(known.first());
        postDidFinishSuccessfully(true);
        return;
    }
    // Only an address the raster print service can reach makes a service; anything else would
    // leave the screen resolving for ever.
    const auto service
        = TRAKIPPrintService::create({ KRIPAddress::addressWithIPString(address, rawPrintPort()) }, true);
    if (!service) {
        showAlert(QStringLiteral("cInvalidPrinterAddress"), QStringLiteral("cInvalidPrinterAddressMessage"),
            QStringLiteral("cOK"));
        return;
    }
    // The activity view goes up and the delegate is set before resolve() is called, so that an
    // answer arriving during that call still finds this screen listening and a saved text to
    // restore. The e-mail path keeps the same order.
    showActivityView();
    setPrintService(service);
    service->resolve();
}

void KRAddPrinterController::findPrinterWithEmailAddress(const QString &address)
{
    cancelDelayedSearch();
    const auto accounts = KRPrintServicesAccountManagerBinding::defaultManager();
    // Only a signed-in user can look up a cloud printer. Without one, the method offers activation
    // and returns, and activationManagerWillClose takes up the search later.
    if (accounts && !accounts->cloudUser().isNull()) {
        KRGATracker::trackScreen(QStringLiteral("/printers/add/adding"));
        // An unregistered factory and one that returns null are treated alike: an alert is shown
        // and the typed text stays in the field, since the activity view has not been started yet.
        const GBPrintService::Ptr service
            = addPrinterCloudFactory() ? addPrinterCloudFactory()(address, true) : GBPrintService::Ptr();
        if (!service) {
            showAlert(QStringLiteral("cOops"), QStringLiteral("cCheckPrinterAddress"), QStringLiteral("cDismiss"));
            return;
        }
        showActivityView();
        setPrintService(service);
        service->resolve();
        return;
    }
    KRGATracker::trackScreen(QStringLiteral("/printers/add/activation-required"));
    auto *alert = new KRDismissableAlertView(platform::localizedString(QStringLiteral("cActivationRequired")),
        platform::localizedString(QStringLiteral("cActivationRequiredToAddOrvio")), nullptr,
        platform::localizedString(QStringLiteral("cCancel")),
        { platform::localizedString(QStringLiteral("cActivate")) });
    QPointer<KRAddPrinterController> guard(this);
    const int cancel = alert->cancelButtonIndex();
    // The alert can outlast the screen, so the closure checks the guard before using it.
    // Registering as a delegate comes before activate(), so that the closing of the activation
    // screen is reported here.
    alert->onDismiss = [guard, cancel](int index) {
        if (!guard || index == cancel)
            return;
        if (KRActivationManagerViewController *activation = guard->activationController()) {
            activation->addDelegate(guard);
            activation->activate();
        }
    };
    alert->show();
}

void KRAddPrinterController::stopFind()
{
    // Dropping the service also removes this screen as its delegate. The activity view is left as
    // it is, so a caller that keeps the screen open has to hide it itself.
    setPrintService(nullptr);
}

void KRAddPrinterController::activationManagerWillClose(KRActivationManagerViewController *controller)
{
    // Registration lasts for one activation; the next attempt adds the delegate again on the same
    // controller.
    controller->removeDelegate(this);
    const auto accounts = KRPrintServicesAccountManagerBinding::defaultManager();
    // Still no cloud user means that activation was abandoned or failed, and a retry would only
    // bring the same alert back.
    if (!accounts || accounts->cloudUser().isNull())
        return;
    QPointer<KRAddPrinterController> guard(this);
    // The field may hold a local part alone: it is completed as the return key completes it, so
    // that the retry asks for the address the user meant.
    auto search = [guard] {
        if (!guard)
            return;
        QString address = guard->trimmedFieldText();
        if (MPExtension::isValidEmailLocalPart(address))
            address += printerMailSuffix();
        guard->findPrinterWithEmailAddress(address);
    };
    const double delay = controller->activationCompletePreferredDelay();
    // The activation controller chooses when the retry runs. A delay of 1.5 seconds becomes a
    // single-shot timer of 1500 ms, which cancelDelayedSearch can stop; a delay of 0 means the
    // search waits until the activation screen has gone.
    if (delay != 0) {
        cancelDelayedSearch();
        m_delayedSearch
            = std::make_unique<platform::Timer>(std::chrono::milliseconds(qint64(delay * 1000)), false, search, this);
        m_delayedSearch->start();
    } else {
        controller->setCompletionBlockOnDidDisappear(search);
    }
}

void KRAddPrinterController::addResolvedPrinter(const GBPrinter::Ptr &printer)
{
    // Common end of three paths: a row picked in the table, a known printer matched by IP address,
    // and a service that resolved. It does not close the screen; callers follow it with
    // postDidFinishSuccessfully.
    KRGATracker::trackScreen(QStringLiteral("/printers/add/success"));
    KRFavoritesPrinterManager::sharedFavoritesPrinterManager().addPrinter(printer);
    m_printersManager->setCurrentPrinter(printer);
}

void KRAddPrinterController::serviceDidResolveAttributes(MPService *service)
{
    // An answer from a service that has since been replaced or dropped is ignored, so it cannot
    // add a printer the user no longer asked for.
    if (!m_printService || service != m_printService.get())
        return;
    // This copy keeps the service alive after the member is cleared, because addPrintService still
    // needs it.
    const GBPrintService::Ptr resolved = m_printService;
    setPrintService(nullptr);
    const GBPrinter::Ptr printer = m_printersManager->addPrintService(resolved);
    hideActivityView();
    if (!printer) {
        // Nothing was added: the screen stays for another address.
        showAlert(QStringLiteral("cOops"), QStringLiteral("cCheckPrinterAddress"), QStringLiteral("cDismiss"));
        m_printerAddressTextField->becomeFirstResponder();
        return;
    }
    addResolvedPrinter(printer);
    postDidFinishSuccessfully(true);
}

void KRAddPrinterController::serviceDidNotResolve(MPService *service, const platform::ErrorPtr &error)
{
    if (!m_printService || service != m_printService.get())
        return;
    // Detaches first, so this service can report nothing more. Hiding the activity view then
    // restores the typed address, and the focus returns to the field so that the user can correct
    // it.
    setPrintService(nullptr);
    showAlertForResolveError(error);
    hideActivityView();
    m_printerAddressTextField->becomeFirstResponder();
}

void KRAddPrinterController::showAlertForResolveError(const platform::ErrorPtr &error)
{
    // A null error counts as code 0 and status 0 and ends in the general alert. Code 2 alone does
    // not blame the address: with status 404 the user is told that the e-mail address does not
    // exist, while with status 500 the general alert is shown.
    const qint64 code = error ? error->code() : 0;
    const int status = error ? addPrinterHTTPStatus(*error) : 0;
    if (code == AddPrinterRequestFailedCode && (status == 403 || status == 404)) {
        KRGATracker::trackScreen(QStringLiteral("/printers/add/error-invalid-address"));
        if (addPrinterIsTablet())
            showAlert(QStringLiteral("cEmailAddressDoesntExist"), QStringLiteral("cEnterValidEmailAddress"),
                QStringLiteral("cDismiss"));
        else
            showAlert(QStringLiteral("cOops"), QStringLiteral("cEmailDoesntExist"), QStringLiteral("cDismiss"));
    } else if (code == AddPrinterNotConnectedCode) {
        KRGATracker::trackScreen(QStringLiteral("/error-no-internet-connection"));
        showAlert(QStringLiteral("cNoInternetConnectionTitile"), QStringLiteral("cNoInternetConnectionDescription"),
            QStringLiteral("cDismiss"));
    } else {
        showAlert(QStringLiteral("cOops"), QStringLiteral("cCheckPrinterAddress"), QStringLiteral("cDismiss"));
    }
}

// Takes localization keys, not finished text; the lookup happens here.
void KRAddPrinterController::showAlert(const QString &titleKey, const QString &messageKey, const QString &cancelKey)
{
    auto *alert = new KRDismissableAlertView(platform::localizedString(titleKey), platform::localizedString(messageKey),
        nullptr, platform::localizedString(cancelKey));
    alert->show();
}

// Finishing.

void KRAddPrinterController::closeTapped()
{
    postDidFinishSuccessfully(false);
}

void KRAddPrinterController::postDidFinishSuccessfully(bool success)
{
    // The search is stopped before the delegate hears of the end, so no late answer can add a
    // printer or finish a second time. Closing comes last, after the delegate has been given this
    // controller.
    stopFind();
    if (m_delegate)
        m_delegate->addPrinterControllerDidFinishSuccessfully(this, success);
    close();
}
