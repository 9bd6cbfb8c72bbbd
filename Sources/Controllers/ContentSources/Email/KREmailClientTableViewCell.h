#pragma once

#include "KREmailAccountTableViewCell.h"
#include "KREmailClient.h"

class KRActivityIndicatorView;

// An account row showing its client: a spinner while it works, a dim thumbnail after a failure,
// and with browsing on the number of messages in place of the address.
class KREmailClientTableViewCell : public KREmailAccountTableViewCell
{
    Q_OBJECT

public:
    using KREmailAccountTableViewCell::KREmailAccountTableViewCell;

    bool allowBrowsing() const { return m_allowBrowsing; }
    void setAllowBrowsing(bool allow) { m_allowBrowsing = allow; }

    void updateWithEmailClient(const KREmailClient &client);
    platform::ui::Label *numberOfMessagesLabel() const;
    KRActivityIndicatorView *activityView() const;

private:
    bool m_allowBrowsing = false;
};
