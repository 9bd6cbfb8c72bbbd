/*
 * Feeds a table with remembered addresses and, once one has been found, a clipboard address above
 * them. That address decides the layout: without it the history is section 0; with it the
 * clipboard takes section 0 with a single row and the history moves to section 1, so section
 * numbers are read through isHistorySection(). Application activation and clipboard changes
 * refresh the address, setSuggestedURLs() replaces the history, and both can reload the table. Row
 * choices and scrolling are passed to the delegate.
 */
#include "KRSuggestedURLsTableController.h"

#include "KRWebToolbarControllerBase.h"

#include "Sources/ui/KRSuggestedURLsTableUIBuilder.h"
#include "Sources/ui/MPUIManager.h"
#include "Sources/ui/ViewControllerUIAdditions.h"

#include "foundation/KRGATracker.h"
#include "platform/Application.h"
#include "platform/Bundle.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

namespace {

// The system's button font size.
constexpr qreal SuggestedURLsButtonFontSize = 18;

} // namespace

void KRSuggestedURLsTableController::registerUIBuilder()
{
    MPUIManager::sharedManager().setUIBuilder(
        std::make_shared<KRSuggestedURLsTableUIBuilder>(), &KRSuggestedURLsTableController::staticMetaObject);
}

KRSuggestedURLsTableController::KRSuggestedURLsTableController()
    : KRTableViewController(0)
{
    if (platform::Application *application = platform::Application::shared())
        m_observations << connect(application, &platform::Application::didBecomeActive, this,
            &KRSuggestedURLsTableController::updatePasteboardURL);
    // The cast gives null under a plain QCoreApplication, and then no clipboard is watched.
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        m_observations << connect(
            gui->clipboard(), &QClipboard::dataChanged, this, &KRSuggestedURLsTableController::updatePasteboardURL);
}

KRSuggestedURLsTableController::~KRSuggestedURLsTableController()
{
    // Ends the connections while the members still exist; QObject's own destructor would drop them
    // only after those are gone.
    for (const QMetaObject::Connection &observation : std::as_const(m_observations))
        disconnect(observation);
}

void KRSuggestedURLsTableController::viewDidLoad()
{
    KRTableViewController::viewDidLoad();
    if (const auto builder = ViewControllerUIAdditions::UIBuilder(this))
        builder->setupHolderView(tableView());
}

void KRSuggestedURLsTableController::viewWillAppear(bool animated)
{
    KRTableViewController::viewWillAppear(animated);
    scrollToFirstRow();
}

QUrl KRSuggestedURLsTableController::addressOnClipboard()
{
    auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!gui)
        return {};
    const QString text = gui->clipboard()->text().trimmed();
    if (text.isEmpty())
        return {};
    const QUrl URL(text, QUrl::StrictMode);
    // Both a scheme and a host are required: a bare host name parses as a relative path, and a
    // mailto address has no host, so either gives an empty URL.
    return URL.isValid() && !URL.scheme().isEmpty() && !URL.host().isEmpty() ? URL : QUrl();
}

QUrl KRSuggestedURLsTableController::pasteboardURL()
{
    if (!m_pasteboardLooked) {
        // Set even when nothing is found, so that the section and row methods, which call this
        // repeatedly, don't read the clipboard each time.
        m_pasteboardLooked = true;
        m_pasteboardURL = addressOnClipboard();
    }
    return m_pasteboardURL;
}

void KRSuggestedURLsTableController::updatePasteboardURL()
{
    m_pasteboardLooked = true;
    const QUrl found = addressOnClipboard();
    // A found address is replaced but never cleared, so the table can go from one section to two,
    // but not back.
    if (found.isEmpty())
        return;
    m_pasteboardURL = found;
    if (isViewLoaded())
        tableView()->reloadData();
}

void KRSuggestedURLsTableController::setSuggestedURLs(const QList<QUrl> &URLs)
{
    const bool clipboard = !pasteboardURL().isEmpty();
    // Tracking comes before the equality check below, so a call with an unchanged list is still
    // counted. Three addresses with one on the clipboard give "/web?history=3&clipboard=1"; the
    // clipboard alone gives "/web?clipboard=1".
    if (KRGATracker::isTrackingEnabled() && (clipboard || !URLs.isEmpty())) {
        QString screen
            = URLs.isEmpty() ? QStringLiteral("/web?clipboard=1") : QStringLiteral("/web?history=%1").arg(URLs.size());
        if (!URLs.isEmpty() && clipboard)
            screen += QStringLiteral("&clipboard=1");
        KRGATracker::trackScreen(screen);
    }
    if (URLs == m_suggestedURLs)
        return;
    m_suggestedURLs = URLs;
    tableView()->reloadData();
    scrollToFirstRow();
}

void KRSuggestedURLsTableController::scrollToFirstRow()
{
    // With no clipboard address and an empty history, section 0 has no rows, so there is no row 0
    // to scroll to.
    if (numberOfSectionsInTableView(tableView()) > 0 && numberOfRowsInSection(tableView(), 0) > 0) {
        // While this is set, scrollViewDidScroll() tells the delegate nothing. The scroll is not
        // animated, so that its movement falls before the flag is cleared.
        m_blockingScrollNotification = true;
        tableView()->scrollToRowAtIndexPath(
            platform::ui::IndexPath::forRow(0, 0), platform::ui::TableView::ScrollPosition::Top, false);
        m_blockingScrollNotification = false;
    }
}

bool KRSuggestedURLsTableController::isHistorySection(int section)
{
    return section == (pasteboardURL().isEmpty() ? 0 : 1);
}

QUrl KRSuggestedURLsTableController::URLAtIndexPath(const platform::ui::IndexPath &path)
{
    if (!isHistorySection(int(path.section)))
        return pasteboardURL();
    // The bounds check turns a row outside the current list into an empty URL, which the cell
    // shows as blank text.
    return path.row >= 0 && path.row < m_suggestedURLs.size() ? m_suggestedURLs.at(path.row) : QUrl();
}

int KRSuggestedURLsTableController::numberOfSectionsInTableView(platform::ui::TableView *)
{
    return pasteboardURL().isEmpty() ? 1 : 2;
}

int KRSuggestedURLsTableController::numberOfRowsInSection(platform::ui::TableView *, int section)
{
    return isHistorySection(section) ? int(m_suggestedURLs.size()) : 1;
}

platform::ui::TableViewCell *KRSuggestedURLsTableController::cellForRowAtIndexPath(
    platform::ui::TableView *table, const platform::ui::IndexPath &path)
{
    auto *cell = table->dequeueReusableCellWithIdentifier(CellIdentifier);
    // Font and background are set once, when the cell is made, and stay with it on reuse. The text
    // is set on every call, because a reused cell still holds another row's address.
    if (!cell) {
        cell = new platform::ui::TableViewCell(platform::ui::TableViewCell::Style::Default, CellIdentifier);
        if (const auto builder = ViewControllerUIAdditions::UIBuilder(this))
            cell->textLabel()->setFont(builder->boldDefaultFontOfSize(SuggestedURLsButtonFontSize));
        cell->setBackgroundColor(Qt::transparent);
    }
    const QUrl URL = URLAtIndexPath(path);
    cell->textLabel()->setText(
        URL.isEmpty() ? QString() : KRWebToolbarControllerBase::absoluteStringWithoutSchemeForURL(URL));
    return cell;
}

std::optional<QString> KRSuggestedURLsTableController::titleForHeaderInSection(platform::ui::TableView *, int section)
{
    // The clipboard section has no title; the history title carries the number of addresses.
    if (!isHistorySection(section))
        return std::nullopt;
    return platform::localizedString(QStringLiteral("cHistoryNumber")).arg(m_suggestedURLs.size());
}

platform::ui::View *KRSuggestedURLsTableController::viewForHeaderInSection(platform::ui::TableView *table, int section)
{
    const auto builder = ViewControllerUIAdditions::UIBuilder(this);
    return builder ? builder->headerForSection(section, table) : nullptr;
}

std::optional<qreal> KRSuggestedURLsTableController::heightForHeaderInSection(
    platform::ui::TableView *table, int section)
{
    const auto builder = ViewControllerUIAdditions::UIBuilder(this);
    if (!builder)
        return std::nullopt;
    return builder->headerHeightForSection(section, table);
}

void KRSuggestedURLsTableController::didSelectRowAtIndexPath(
    platform::ui::TableView *table, const platform::ui::IndexPath &path)
{
    // The selection is cleared before the delegate is told, so the table is not touched after the
    // callback.
    table->deselectRowAtIndexPath(path, true);
    if (m_delegate)
        m_delegate->suggestedURLsTableControllerDidSelectURL(this, URLAtIndexPath(path));
}

void KRSuggestedURLsTableController::scrollViewDidScroll(platform::ui::ScrollView *)
{
    if (!m_blockingScrollNotification && m_delegate)
        m_delegate->suggestedURLsTableControllerDidScroll(this);
}
