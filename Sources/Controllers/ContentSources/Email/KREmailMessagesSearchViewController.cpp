/*
 * Searches a mailbox's messages locally as the user types and on the server when the search button
 * is pressed. The results section filters the loaded messages by criteria and text and caches the
 * outcome until its next update; server results for the same criteria and text replace that cache.
 * A second section, added when the client supports server search, mirrors whether the client is
 * busy. The screen creates both on demand, lays out the criteria bar and the dimming layer, and is
 * the sections' delegate only while presented, so their changes then reload the table.
 */
#include "KREmailMessagesSearchViewController.h"

#include "KREmailMessageBase.h"

#include "Sources/ui/KRSegmentedControl.h"
#include "Sources/ui/KRTableViewCell.h"
#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/MPUIManager.h"
#include "platform/ui/Animation.h"
#include "platform/Bundle.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TapGestureRecognizer.h"

#include <cmath>

using platform::ui::IndexPath;
using platform::ui::TableView;
using platform::ui::TableViewCell;
using platform::ui::View;

namespace {

bool emailSearchFieldContains(const QString &field, const QString &text)
{
    // A null field never matches; without the test an empty text would, since contains() is true
    // for an empty argument.
    return !field.isNull() && field.contains(text, Qt::CaseInsensitive);
}

} // namespace

// Results.

void KRSearchEmailMessagesTableViewSection::setSearchCriteria(quint32 criteria)
{
    if (criteria == m_searchCriteria)
        return;
    m_searchCriteria = criteria;
    update();
}

void KRSearchEmailMessagesTableViewSection::setSearchString(const QString &text)
{
    // QString treats null and empty as equal, so nullness is compared as well: going from null to
    // empty still counts as a change and filters again.
    if (text == m_searchString && text.isNull() == m_searchString.isNull())
        return;
    if (text.isNull() && m_searchString.isNull())
        return;
    m_searchString = text;
    update();
}

const QList<KREmailMessageBasePtr> &KRSearchEmailMessagesTableViewSection::foundEmailMessages() const
{
    // Filled on first use and kept, so a table asking row by row does not filter the messages each
    // time. Results stored by showResults() are returned the same way.
    if (!m_foundEmailMessages)
        m_foundEmailMessages = emailMessagesWithSearchString(m_searchString);
    return *m_foundEmailMessages;
}

void KRSearchEmailMessagesTableViewSection::updateAnimated(bool animated)
{
    // Dropped before the base's update, so messages asked for during or after it are filtered with
    // the current criteria and text.
    m_foundEmailMessages.reset();
    KREmailMessagesTableViewSection::updateAnimated(animated);
}

QList<KREmailMessageBasePtr> KRSearchEmailMessagesTableViewSection::emailMessagesWithSearchString(
    const QString &text) const
{
    // The qualified call reads the base section's list, so the filter starts from the loaded
    // messages and not from its own earlier results. An empty text returns that list unfiltered.
    const QList<KREmailMessageBasePtr> loaded = KREmailMessagesTableViewSection::emailMessages();
    if (text.isEmpty())
        return loaded;
    QList<KREmailMessageBasePtr> found;
    for (const KREmailMessageBasePtr &message : loaded)
        if (message && emailMessageMatchCriteria(*message, m_searchCriteria, text))
            found << message;
    return found;
}

bool KRSearchEmailMessagesTableViewSection::emailMessageMatchCriteria(
    const KREmailMessage &message, quint32 criteria, const QString &text)
{
    // The tests are lambdas so that a field is read only when the criteria call for it; for All,
    // the first match ends the check.
    const auto from = [&] {
        return emailSearchFieldContains(message.senderAddress(), text)
            || emailSearchFieldContains(message.senderName(), text);
    };
    const auto to = [&] { return emailSearchFieldContains(message.receiverAddress(), text); };
    const auto subject = [&] { return emailSearchFieldContains(message.subject(), text); };
    switch (criteria) {
    case From:
        return from();
    case To:
        return to();
    case Subject:
        return subject();
    case All:
        return from() || to() || subject();
    // A value outside the four criteria matches nothing, so any non-empty text then gives an empty
    // list.
    default:
        return false;
    }
}

bool KRSearchEmailMessagesTableViewSection::isCurrentSearch(quint32 criteria, const QString &text) const
{
    // Tells late answers from current ones. If the user asks the server for "inv" and types on to
    // "invoice", the section's text has changed and the results for "inv" are ignored.
    return criteria == m_searchCriteria && text == m_searchString;
}

void KRSearchEmailMessagesTableViewSection::showResults(const QList<KREmailMessageBasePtr> &messages)
{
    // The base's rebuild only: the results stay until the next update().
    KREmailMessagesTableViewSection::updateAnimated(false);
    m_foundEmailMessages = messages;
    // Told last, so the reload finds the new results in place.
    notifyDelegateNeedsReload();
}

void KRSearchEmailMessagesTableViewSection::emailClientWillSearchForMessagesWithCriteria(
    KREmailClient *, quint32 criteria, const QString &text, const KREmailBoxBasePtr &)
{
    // The local matches give way as soon as the server search for them starts.
    if (isCurrentSearch(criteria, text))
        showResults({});
}

void KRSearchEmailMessagesTableViewSection::emailClientDidFindMessages(KREmailClient *,
    const QList<KREmailMessageBasePtr> &messages, quint32 criteria, const QString &text, const KREmailBoxBasePtr &)
{
    // Each report replaces the list shown; nothing is appended here.
    if (isCurrentSearch(criteria, text))
        showResults(messages);
}

// Server-search row.

KREmailClientRefreshTableViewSection::KREmailClientRefreshTableViewSection(const KREmailClientPtr &emailClient)
    : m_emailClient(emailClient)
{
    if (m_emailClient) {
        // Once registered, the section hears of changes in the idle state, but the state at this
        // moment has to be read from the client.
        m_emailClient->addDelegate(this);
        setRefreshing(!m_emailClient->isIdle());
    }
}

KREmailClientRefreshTableViewSection::~KREmailClientRefreshTableViewSection()
{
    if (m_emailClient)
        m_emailClient->removeDelegate(this);
}

qreal KREmailClientRefreshTableViewSection::cellHeightForRowIndex(quint64, TableView *tableView)
{
    // A positive m_height wins over the table's own row height; 44 serves when there is no table.
    if (m_height > 0)
        return m_height;
    return tableView ? tableView->rowHeight() : 44;
}

void KREmailClientRefreshTableViewSection::emailClientIdleStateDidChange(KREmailClient *client)
{
    // Set before the reload is requested, so the row is drawn with the text for the new state.
    if (client)
        setRefreshing(!client->isIdle());
    notifyDelegateNeedsReload();
}

// Screen.

KREmailMessagesSearchViewController::KREmailMessagesSearchViewController(
    const KREmailClientPtr &emailClient, const KREmailBoxBasePtr &emailBox)
    : m_emailClient(emailClient)
    , m_emailBox(emailBox)
{
}

KREmailMessagesSearchViewController::~KREmailMessagesSearchViewController()
{
    // The sections are shared and may outlive the screen, so their plain pointer to it has to be
    // cleared.
    setSectionsDelegate(false);
}

void KREmailMessagesSearchViewController::setEmailDelegate(KREmailMessagesSearchViewControllerDelegate *delegate)
{
    // The same object serves the base's delegate events and the e-mail ones, so both pointers
    // change together.
    m_emailDelegate = delegate;
    setDelegate(delegate);
}

std::shared_ptr<KRSearchEmailMessagesTableViewSection> KREmailMessagesSearchViewController::emailMessagesSection()
{
    if (!m_emailMessagesSection)
        m_emailMessagesSection = std::make_shared<KRSearchEmailMessagesTableViewSection>(m_emailClient, m_emailBox);
    return m_emailMessagesSection;
}

std::shared_ptr<KREmailClientRefreshTableViewSection> KREmailMessagesSearchViewController::refreshSection()
{
    if (!m_refreshSection) {
        m_refreshSection = std::make_shared<KREmailClientRefreshTableViewSection>(m_emailClient);
        m_refreshSection->setStringForActiveState(platform::localizedString(QStringLiteral("cSearching")));
        m_refreshSection->setStringForInactiveState(platform::localizedString(QStringLiteral("cContinueSearchOnServer")));
        m_refreshSection->setHeight(58);
    }
    return m_refreshSection;
}

const QList<std::shared_ptr<KRTableViewSection>> &KREmailMessagesSearchViewController::sections()
{
    // Made once: support for server search is read at the first call, and a later change goes
    // unnoticed. The results come first, the server row after them.
    if (!m_sections) {
        QList<std::shared_ptr<KRTableViewSection>> made { emailMessagesSection() };
        if (m_emailClient && m_emailClient->isServerSearchSupported())
            made << refreshSection();
        m_sections = made;
    }
    return *m_sections;
}

void KREmailMessagesSearchViewController::setSectionsDelegate(bool set)
{
    // Does nothing until sections() has made the list, which is why presentInView() calls this
    // again after it.
    if (!m_sections)
        return;
    for (const auto &section : std::as_const(*m_sections))
        section->setDelegate(set ? static_cast<KRRefreshTableViewSectionDelegate *>(this) : nullptr);
}

bool KREmailMessagesSearchViewController::isShown() const
{
    return m_shown;
}

void KREmailMessagesSearchViewController::reloadTable()
{
    // A request can come before the view exists, for example from setEmailMessage() ahead of the
    // first presentation.
    if (isViewLoaded())
        tableView()->reloadData();
}

void KREmailMessagesSearchViewController::setEmailMessage(const KREmailMessageBasePtr &message)
{
    if (message == m_emailMessage)
        return;
    m_emailMessage = message;
    reloadTable();
}

QRectF KREmailMessagesSearchViewController::searchBarFrame()
{
    return QRectF(0, 0, view()->bounds().width(), 46);
}

KRSegmentedControl *KREmailMessagesSearchViewController::criteriaControl()
{
    // The control is created together with its bar, so the bar is requested first; before that
    // m_criteriaControl is not set.
    searchCriteriaView();
    return m_criteriaControl;
}

View *KREmailMessagesSearchViewController::searchCriteriaView()
{
    if (!m_searchCriteriaView) {
        auto *bar = new View(QRectF(0, 0, 320, 40));
        bar->setAutoresizingMask(platform::ui::FlexibleWidth);
        View *background = nullptr;
        if (MPUIBuilder::isTablet())
            background = new platform::ui::ImageView(KRUIBuilder::stretchableImage(QStringLiteral("segmented-control-background")));
        else
            background = new View();
        background->setBackgroundColor(MPUIBuilder::isTablet() ? QColor(236, 236, 236) : QColor(Qt::white));
        background->setFrame(bar->bounds());
        background->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
        bar->addSubview(background);
        // The segments must stand in the order of the criteria values: the criteria serve directly
        // as the selected index below, and changeSerchCriteria() turns the index back into
        // criteria.
        auto *control = new KRSegmentedControl({ platform::localizedString(QStringLiteral("cFrom")),
            platform::localizedString(QStringLiteral("cTo")), platform::localizedString(QStringLiteral("cSubject")),
            platform::localizedString(QStringLiteral("cAll")) });
        control->setSelectedSegmentIndex(qint64(emailMessagesSection()->searchCriteria()));
        // Centred in the bar's initial 320 by 40: x is (320 - 304) / 2 = 8, and y is (40 - 29) / 2
        // = 5.5, rounded to 6. The mask adapts it to other widths.
        control->setFrame(QRectF(std::round((320 - 304) / 2.0), std::round((40 - 29) / 2.0), 304, 29));
        control->setAutoresizingMask(
            platform::ui::FlexibleWidth | platform::ui::FlexibleTopMargin | platform::ui::FlexibleBottomMargin);
        QPointer<KREmailMessagesSearchViewController> guard(this);
        control->addTarget(
            [guard, control](platform::ui::Control *) {
                if (guard)
                    guard->changeSerchCriteria(control->selectedSegmentIndex());
            },
            platform::ui::Control::ValueChanged);
        bar->addSubview(control);
        m_criteriaControl = control;
        m_searchCriteriaView = bar;
    }
    return m_searchCriteriaView;
}

View *KREmailMessagesSearchViewController::transluentView()
{
    if (!m_transluentView) {
        auto *dimming = new View(contentFrame());
        dimming->setBackgroundColor(QColor::fromRgbF(0, 0, 0, 0.7));
        dimming->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
        QPointer<KREmailMessagesSearchViewController> guard(this);
        // Any touch on the dimming layer closes the search.
        dimming->addGestureRecognizer(new platform::ui::TapGestureRecognizer([guard](platform::ui::GestureRecognizer *) {
            if (guard)
                guard->notifyDelegateDidCancel();
        }));
        // Index 1 is just above the lowest subview; whatever already stands at index 1 or higher
        // stays in front of the layer.
        view()->insertSubview(dimming, 1);
        m_transluentView = dimming;
    }
    return m_transluentView;
}

void KREmailMessagesSearchViewController::presentInView(View *container, const QRectF &frame, bool animated)
{
    // A second call while presented must not reset the text or start the animations again.
    if (m_shown || !container)
        return;
    m_shown = true;
    KRSearchViewController::presentInView(container, frame, animated);
    // The section is kept between presentations, so the previous text is cleared and the list
    // starts unfiltered.
    emailMessagesSection()->setSearchString(QString());
    setSectionsDelegate(true);
    // Makes the sections if nothing has done so yet, in which case the call above had none to
    // reach and the one below sets their delegate. On later presentations the first call is
    // enough.
    sections();
    setSectionsDelegate(true);
    showSearchCriteriaViewAnimated(animated);
    showTransluentViewAnimated(animated);
    reloadTable();
}

void KREmailMessagesSearchViewController::dismissAnimated(bool animated)
{
    if (!m_shown)
        return;
    m_shown = false;
    KRSearchViewController::dismissAnimated(animated);
    hideSearchCriteriaViewAnimated(animated);
    hideTransluentViewAnimated(true);
    // From here on a change in a section, such as a late server result, no longer reloads the
    // dismissed table.
    setSectionsDelegate(false);
}

void KREmailMessagesSearchViewController::showSearchCriteriaViewAnimated(bool animated)
{
    View *bar = searchCriteriaView();
    const QRectF search = searchBarFrame();
    if (!bar->superview())
        view()->addSubview(bar);
    // Keeps the search bar in front, so the criteria bar slides out from behind it.
    view()->bringSubviewToFront(searchBar());
    // The bar starts with its bottom edge level with the search bar's. With heights of 40 and 46
    // it moves from y = 6 to y = 46, and the table then begins at 86.
    if (animated)
        bar->setFrame(QRectF(0, search.bottom() - bar->frame().height(), view()->bounds().width(), bar->frame().height()));
    const QRectF shown(0, search.bottom(), view()->bounds().width(), bar->frame().height());
    const auto place = [this, bar, shown] {
        bar->setFrame(shown);
        // The table takes the height that is left; the lower limit of 0 prevents a negative height
        // in a very low view.
        tableView()->setFrame(QRectF(0, shown.bottom(), view()->bounds().width(),
            std::max(0.0, view()->bounds().height() - shown.bottom())));
    };
    if (animated)
        platform::ui::Animation::animate(platform::ui::Animation::DefaultDuration, place);
    else
        place();
}

void KREmailMessagesSearchViewController::hideSearchCriteriaViewAnimated(bool animated)
{
    View *bar = searchCriteriaView();
    if (animated) {
        const QRectF hidden(0, searchBarFrame().bottom() - bar->frame().height(), bar->frame().width(),
            bar->frame().height());
        platform::ui::Animation::animate(platform::ui::Animation::DefaultDuration, [bar, hidden] { bar->setFrame(hidden); });
    }
    // The table takes back the whole content area at once, while the bar may still be sliding.
    tableView()->setFrame(contentFrame());
}

void KREmailMessagesSearchViewController::showTransluentViewAnimated(bool animated)
{
    View *dimming = transluentView();
    // The layer is kept between uses and the view may have changed size since, so the frame is set
    // each time.
    dimming->setFrame(contentFrame());
    if (animated) {
        dimming->setAlpha(0);
        platform::ui::Animation::animate(platform::ui::Animation::DefaultDuration, [dimming] { dimming->setAlpha(1); });
    } else {
        dimming->setAlpha(1);
    }
}

void KREmailMessagesSearchViewController::hideTransluentViewAnimated(bool animated)
{
    View *dimming = transluentView();
    // Only the opacity drops; the layer stays in the view for the next use.
    if (animated)
        platform::ui::Animation::animate(platform::ui::Animation::DefaultDuration, [dimming] { dimming->setAlpha(0); });
    else
        dimming->setAlpha(0);
}

void KREmailMessagesSearchViewController::performSearch()
{
    // The search bar gives up the focus even when no server search follows.
    searchBar()->resignFirstResponder();
    const QString text = searchString();
    if (text.isEmpty() || !m_emailClient || !m_emailClient->isServerSearchSupported())
        return;
    // A request made while the client is busy, with a search or other work, is dropped and not
    // queued.
    if (m_refreshSection && m_refreshSection->isRefreshing())
        return;
    if (!m_emailClient->isIdle())
        return;
    // Criteria and text come back with the results, where isCurrentSearch() compares them with the
    // section's. They agree because searchBarTextDidChange() passes each new text to the section.
    m_emailClient->searchForMessagesWithCriteria(emailMessagesSection()->searchCriteria(), text, m_emailBox);
}

void KREmailMessagesSearchViewController::changeSerchCriteria(qint64 index)
{
    // A negative index, the usual sign of no selection, is read as 0. Cast directly, -1 would
    // become 4294967295, which matches no criteria.
    emailMessagesSection()->setSearchCriteria(quint32(std::max<qint64>(0, index)));
    reloadTable();
}

void KREmailMessagesSearchViewController::searchBarTextDidChange(KRSearchBar *, const QString &text)
{
    // The section gets the text before the reload below, so the table reads the newly filtered
    // list.
    emailMessagesSection()->setSearchString(text);
    // Without a text the list is dimmed and a tap on the layer cancels the search; once there is a
    // text the layer fades and uncovers the results.
    if (text.isEmpty())
        showTransluentViewAnimated(true);
    else
        hideTransluentViewAnimated(true);
    reloadTable();
}

void KREmailMessagesSearchViewController::searchBarSearchButtonClicked(KRSearchBar *)
{
    performSearch();
}

void KREmailMessagesSearchViewController::tableViewSectionNeedsReload(KRTableViewSection *)
{
    // Reached through the delegate set by setSectionsDelegate(), for instance when showResults()
    // stores server results or the client's idle state changes.
    reloadTable();
}

int KREmailMessagesSearchViewController::numberOfSectionsInTableView(TableView *)
{
    return int(sections().size());
}

int KREmailMessagesSearchViewController::numberOfRowsInSection(TableView *, int section)
{
    const auto &all = sections();
    // An index outside the list gives no rows, since at() requires a valid one.
    return section >= 0 && section < all.size() ? int(all.at(section)->numberOfRows()) : 0;
}

TableViewCell *KREmailMessagesSearchViewController::cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    const auto &all = sections();
    if (indexPath.section < 0 || indexPath.section >= all.size())
        return nullptr;
    const auto &section = all.at(indexPath.section);
    TableViewCell *cell = section->cellForRowIndex(quint64(indexPath.row), tableView);
    if (!cell)
        return nullptr;
    UIBuilderOrPlain(this)->setupCell(cell, tableView, indexPath);
    // On a tablet the row of m_emailMessage stays highlighted. The flag is written for the other
    // rows too, as a reused cell could still carry it.
    if (MPUIBuilder::isTablet() && section == m_emailMessagesSection)
        if (auto *styled = qobject_cast<KRTableViewCell *>(cell))
            styled->setForceSelected(m_emailMessage
                && m_emailMessagesSection->emailMessageAtRow(quint64(indexPath.row)) == m_emailMessage);
    return cell;
}

std::optional<qreal> KREmailMessagesSearchViewController::heightForRowAtIndexPath(
    TableView *tableView, const IndexPath &indexPath)
{
    const auto &all = sections();
    if (indexPath.section < 0 || indexPath.section >= all.size())
        return std::nullopt;
    return all.at(indexPath.section)->cellHeightForRowIndex(quint64(indexPath.row), tableView);
}

std::optional<IndexPath> KREmailMessagesSearchViewController::willSelectRowAtIndexPath(
    TableView *tableView, const IndexPath &indexPath)
{
    // Returning no index path refuses the selection; the section itself decides which of its rows
    // can be selected.
    const auto &all = sections();
    if (indexPath.section >= 0 && indexPath.section < all.size()
        && all.at(indexPath.section)->canSelectCellatIndex(quint64(indexPath.row), tableView))
        return indexPath;
    return std::nullopt;
}

void KREmailMessagesSearchViewController::didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    const auto &all = sections();
    if (indexPath.section < 0 || indexPath.section >= all.size())
        return;
    if (all.at(indexPath.section) == m_emailMessagesSection) {
        searchBar()->resignFirstResponder();
        // A row without a message is not reported to the delegate.
        if (const KREmailMessageBasePtr message = m_emailMessagesSection->emailMessageAtRow(quint64(indexPath.row)))
            if (m_emailDelegate)
                m_emailDelegate->emailMessagesSearchViewControllerDidSelectEmailMessage(this, message);
    }
    // Applies to rows of both sections; the lasting highlight on a tablet comes from
    // setForceSelected() instead.
    tableView->deselectRowAtIndexPath(indexPath, true);
}
