/*
 * Supplies the server rows and the header that folds them. Rows and header are both created on
 * first request and then kept, and the header's disclosed state alone decides whether the table
 * counts the rows. Selecting the header reports the rows as inserted or removed, to match that
 * count.
 */
#include "KREmailAccountServerDetailsTableViewSection.h"

#include "KREmailAccountDisclosureHeaderView.h"
#include "KREmailAccountEditSectionElement.h"
#include "KREmailAccountUseSSLSectionElement.h"

KREmailAccountServerDetailsTableViewSection::~KREmailAccountServerDetailsTableViewSection()
{
    // The header's handler captures this section, so the header must not outlive it. The QPointer
    // is null if the header is already gone, and deleting null does nothing.
    delete m_disclosureView.data();
}

QList<std::shared_ptr<KREmailAccountSectionElement>> KREmailAccountServerDetailsTableViewSection::elements()
{
    if (!hasElements()) {
        setElements({ std::make_shared<KREmailAccountHostnameSectionElement>(emailAccount()),
            std::make_shared<KREmailAccountPortSectionElement>(emailAccount()),
            std::make_shared<KREmailAccountUseSSLSectionElement>(emailAccount()) });
    }
    return storedElements();
}

quint64 KREmailAccountServerDetailsTableViewSection::numberOfRows() const
{
    auto *self = const_cast<KREmailAccountServerDetailsTableViewSection *>(this);
    return self->disclosureView()->isDisclosed() ? KREmailAccountTableViewSection::numberOfRows() : 0;
}

platform::ui::View *KREmailAccountServerDetailsTableViewSection::headerView()
{
    return disclosureView();
}

qreal KREmailAccountServerDetailsTableViewSection::heightForHeaderInTableView(platform::ui::TableView *, qint64)
{
    return disclosureView()->height();
}

KREmailAccountDisclosureHeaderView *KREmailAccountServerDetailsTableViewSection::disclosureView()
{
    if (!m_disclosureView) {
        auto *view = new KREmailAccountDisclosureHeaderView;
        view->setDisclosed(emailAccount()->hostname().isEmpty());
        view->setSelectionHandler([this] {
            // Indexes come from elements(), here 0, 1 and 2, because numberOfRows() is already 0
            // when the section has just been folded.
            KRIndexSet rows;
            const qsizetype count = elements().size();
            for (qsizetype i = 0; i < count; ++i)
                rows.insert(quint64(i));
            if (m_disclosureView && m_disclosureView->isDisclosed())
                notifyDelegateDidInsertRowsAtIndexes(rows);
            else
                notifyDelegateDidRemoveRowsAtIndexes(rows);
        });
        m_disclosureView = view;
    }
    return m_disclosureView;
}
