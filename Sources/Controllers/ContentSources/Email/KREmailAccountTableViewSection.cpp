/*
 * Keeps a list of field elements for one account and stands between them and the screen. Elements
 * report to the section, which turns an element into its row index and passes focus and change
 * events on to its own delegate. Methods read the list through the virtual elements(), so a
 * subclass can build it on first use.
 */
#include "KREmailAccountTableViewSection.h"

KREmailAccountTableViewSection::KREmailAccountTableViewSection(KREmailAccountPtr account)
    : m_emailAccount(std::move(account))
{ }

KREmailAccountTableViewSection::~KREmailAccountTableViewSection()
{
    // Elements are shared and may outlive the section, so their raw pointer to it is cleared. An
    // element that already has another delegate is left alone.
    for (const auto &element : std::as_const(m_elements))
        if (element->delegate() == this)
            element->setDelegate(nullptr);
}

QList<std::shared_ptr<KREmailAccountSectionElement>> KREmailAccountTableViewSection::elements()
{
    return m_elements;
}

void KREmailAccountTableViewSection::setElements(const QList<std::shared_ptr<KREmailAccountSectionElement>> &elements)
{
    // The old elements are released before the new ones are claimed, so an element in both lists
    // ends up attached.
    for (const auto &element : std::as_const(m_elements))
        if (element->delegate() == this)
            element->setDelegate(nullptr);
    m_elements = elements;
    // A separate flag lets an empty list count as set.
    m_elementsSet = true;
    for (const auto &element : std::as_const(m_elements))
        element->setDelegate(this);
}

KREmailAccountTableViewSectionDelegate *KREmailAccountTableViewSection::emailDelegate() const
{
    // The cast fails when the delegate does not also implement the account interface, so callers
    // must check for null.
    return dynamic_cast<KREmailAccountTableViewSectionDelegate *>(delegate());
}

quint64 KREmailAccountTableViewSection::numberOfRows() const
{
    return quint64(const_cast<KREmailAccountTableViewSection *>(this)->elements().size());
}

platform::ui::TableViewCell *KREmailAccountTableViewSection::cellForRowIndex(
    quint64 row, platform::ui::TableView *tableView)
{
    const auto list = elements();
    return row < quint64(list.size()) ? list.at(qsizetype(row))->cellInTableView(tableView) : nullptr;
}

void KREmailAccountTableViewSection::updateAnimated(bool animated)
{
    for (const auto &element : elements())
        element->updateAnimated(animated);
}

bool KREmailAccountTableViewSection::isFirstResponder()
{
    for (const auto &element : elements())
        if (element->isFirstResponder())
            return true;
    return false;
}

bool KREmailAccountTableViewSection::canBecomeFirstResponder()
{
    for (const auto &element : elements())
        if (element->canBecomeFirstResponder())
            return true;
    return false;
}

void KREmailAccountTableViewSection::resignFirstResponder()
{
    for (const auto &element : elements())
        element->resignFirstResponder();
}

void KREmailAccountTableViewSection::becomeFirstResponder()
{
    // Only the first element is asked, whether or not it can take the focus.
    const auto list = elements();
    if (!list.isEmpty())
        list.constFirst()->becomeFirstResponder();
}

qint64 KREmailAccountTableViewSection::indexOfElement(const KREmailAccountSectionElement *element)
{
    const auto list = elements();
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list.at(i).get() == element)
            return i;
    return -1;
}

std::shared_ptr<KREmailAccountSectionElement> KREmailAccountTableViewSection::responderSectionElementAfterElement(
    const KREmailAccountSectionElement *element)
{
    const auto list = elements();
    // An element outside this section gives -1, which would otherwise start the search at row 0.
    const qint64 index = indexOfElement(element);
    if (index < 0)
        return nullptr;
    for (qsizetype i = index + 1; i < list.size(); ++i)
        if (list.at(i)->canBecomeFirstResponder())
            return list.at(i);
    return nullptr;
}

std::optional<bool> KREmailAccountTableViewSection::emailAccountSectionElementShouldResignFirstResponder(
    KREmailAccountSectionElement *element)
{
    // If elements 0 and 2 can take the focus, Return in 0 moves to 2, and Return in 2 asks the
    // screen.
    if (const auto next = responderSectionElementAfterElement(element)) {
        next->becomeFirstResponder();
        return true;
    }
    KREmailAccountTableViewSectionDelegate *screen = emailDelegate();
    // With no screen or no answer the result is false, so the field keeps the focus. The element's
    // own default of true applies only when it has no section or other delegate answering.
    return screen ? screen->emailAccountTableViewSectionShouldResignFirstResponder(this).value_or(false) : false;
}

void KREmailAccountTableViewSection::emailAccountSectionElementDidBecomeFirstResponder(
    KREmailAccountSectionElement *element)
{
    const qint64 index = indexOfElement(element);
    // The index check comes before the cast, as -1 would become a huge unsigned row.
    if (KREmailAccountTableViewSectionDelegate *screen = emailDelegate(); screen && index >= 0)
        screen->emailAccountTableViewSectionDidBecomeFirstResponder(this, quint64(index));
}

void KREmailAccountTableViewSection::emailAccountSectionElementDidChange(
    KREmailAccountSectionElement *element, bool needReload)
{
    // A full reload covers the changed row too, so no single row is reported.
    if (needReload) {
        notifyDelegateNeedsReload();
        return;
    }
    const qint64 index = indexOfElement(element);
    if (index >= 0)
        notifyDelegateDidReloadRowsAtIndexes({ quint64(index) });
}
