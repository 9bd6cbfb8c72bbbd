/*
 * Puts a centred IMAP/POP switch above the account's rows and writes the choice back to the
 * account. The header is built by the first call that finds the protocol changeable and is then
 * reused; asking for its height builds it as well. Picking a segment runs changeProtocol(), which
 * sets the protocol and asks the delegate to reload.
 */
#include "KREmailAccountDetailsTableViewSection.h"

#include "KREmailAccountBase.h"

#include "Sources/ui/KRSegmentedControl.h"
#include "Sources/ui/MPUIBuilder.h"

#include <cmath>

using namespace platform::ui;

KREmailAccountDetailsTableViewSection::~KREmailAccountDetailsTableViewSection()
{
    // Deletes only a header that still lives, as the QPointer turns null when the view is
    // destroyed elsewhere.
    delete m_headerView.data();
}

qreal KREmailAccountDetailsTableViewSection::segmentControlHeight()
{
    return MPUIBuilder::isTablet() ? 30 : 40;
}

qreal KREmailAccountDetailsTableViewSection::segmentControlMinWidth()
{
    return MPUIBuilder::isTablet() ? 210 : 280;
}

View *KREmailAccountDetailsTableViewSection::headerView()
{
    if (m_headerView || !emailAccount()->supportsProtocolChange())
        return m_headerView;
    auto *header = new View(QRectF(0, 0, HeaderWidth, HeaderHeight));
    header->setBackgroundColor(Qt::transparent);
    auto *control = new KRSegmentedControl({ QStringLiteral("IMAP"), QStringLiteral("POP") });
    const qreal height = segmentControlHeight();
    const qreal width = std::max(control->sizeThatFits(QSizeF(HeaderWidth, height)).width(), segmentControlMinWidth());
    // Whole points, halves away from zero, as single precision.
    const float x = std::round(float((HeaderWidth - width) * 0.5));
    // On a tablet, a control of minimum width lands at x = (320 - 210) / 2 = 55 and y = (60 - 30)
    // / 2 = 15.
    const float y = std::round(float((HeaderHeight - height) * 0.5));
    control->setFrame(QRectF(x, y, width, height));
    control->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin);
    control->setSelectedSegmentIndex(emailAccount()->protocol() == KREmailAccountBase::IMAPProtocol ? 0 : 1);
    // Attached after the initial selection, so that showing the current protocol is not taken for
    // a change.
    control->addTarget([this, control](Control *) { changeProtocol(control); }, Control::ValueChanged);
    header->addSubview(control);
    m_segmentedControl = control;
    m_headerView = header;
    return header;
}

qreal KREmailAccountDetailsTableViewSection::heightForHeaderInTableView(TableView *, qint64)
{
    return headerView() ? HeaderHeight : 0;
}

void KREmailAccountDetailsTableViewSection::changeProtocol(KRSegmentedControl *control)
{
    emailAccount()->setProtocol(
        control->selectedSegmentIndex() == 0 ? KREmailAccountBase::IMAPProtocol : KREmailAccountBase::POP3Protocol);
    notifyDelegateNeedsReload();
}
