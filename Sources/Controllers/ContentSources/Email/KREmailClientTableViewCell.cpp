/*
 * Fills an account row from the state of its e-mail client. The base class draws the account
 * first; with browsing allowed, the client's error, idle state and message count then decide the
 * thumbnail, colours, accessory and selection.
 */
#include "KREmailClientTableViewCell.h"

#include "Sources/ui/KRActivityIndicatorView.h"
#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/MPUIManager.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

// Builds a new label on each call, without text; it is not an accessor for one already shown.
Label *KREmailClientTableViewCell::numberOfMessagesLabel() const
{
    const auto builder = UIBuilderOrPlain(this);
    const bool tablet = MPUIBuilder::isTablet();
    auto *label = new Label;
    label->setBackgroundColor(Qt::transparent);
    label->setAutoresizingMask(FlexibleTopMargin | FlexibleBottomMargin);
    label->setTextColor(builder->lightBlueTextColor());
    // The cast gives null for a plain builder, and the highlighted text is then white on a tablet
    // too.
    auto *styled = qobject_cast<KRUIBuilder *>(builder.get());
    label->setHighlightedTextColor(tablet && styled ? styled->blurredWhiteTextColor() : QColor(Qt::white));
    label->setFont(builder->listFontOfSize(tablet ? 17 : 16));
    return label;
}

KRActivityIndicatorView *KREmailClientTableViewCell::activityView() const
{
    auto *view = new KRActivityIndicatorView;
    view->sizeToFit();
    view->setAutoresizingMask(FlexibleLeftMargin | FlexibleTopMargin | FlexibleBottomMargin);
    return view;
}

void KREmailClientTableViewCell::updateWithEmailClient(const KREmailClient &client)
{
    const KREmailAccountBasePtr account = client.emailAccount();
    if (!account)
        return;
    updateWithEmailAccount(*account);
    if (!m_allowBrowsing)
        return;

    QList<View *> information;
    const bool failed = client.lastError() != nullptr;
    // Tests whether a count is known, not whether it is above zero: an empty mailbox shows 0.
    if (const auto count = client.numberOfMessages(); count && !failed) {
        Label *label = numberOfMessagesLabel();
        label->setText(QString::number(*count));
        information.append(label);
    }
    const auto builder = UIBuilderOrPlain(this);
    // A failure dims and locks the row only when the client is idle. During a new attempt the row
    // is selectable again, though the count stays hidden while the error is set.
    if (client.isIdle()) {
        setThumbnailView(thumbnailImageView(*account, !failed));
        nameLabel()->setTextColor(failed ? builder->lightGreyTextColor() : builder->greyTextColor());
        setAccessoryType(failed ? AccessoryType::None : AccessoryType::DisclosureIndicator);
        setSelectionStyle(failed ? SelectionStyle::None : SelectionStyle::Blue);
        if (accessoryView())
            accessoryView()->setHidden(failed);
    } else {
        KRActivityIndicatorView *spinner = activityView();
        setThumbnailView(spinner);
        spinner->startAnimating();
        nameLabel()->setTextColor(builder->greyTextColor());
        setAccessoryType(AccessoryType::DisclosureIndicator);
        setSelectionStyle(SelectionStyle::Blue);
    }
    // Set even when the list is empty, so that a count from an earlier update is replaced.
    setInformationViews(information);
    layoutSubviews();
}
