#pragma once

#include "platform/ui/TableViewCell.h"

#include <optional>

class KRActivityIndicatorView;
class KRProgressBar;

// A cell that shows a message with a spinner while no progress level is known, and with a
// progress bar once one is.
class KRProgressCell : public platform::ui::TableViewCell
{
    Q_OBJECT

public:
    explicit KRProgressCell(Style style = Style::Default, const QString &reuseIdentifier = QString());

    // level: 0 to 100, or none.
    void updateWithProgressMessage(const QString &message, std::optional<double> level);

    qreal leftOffset() const { return m_leftOffset; }
    void setLeftOffset(qreal offset) { m_leftOffset = offset; }
    KRActivityIndicatorView *activityIndicator() const { return m_activityIndicator; }
    KRProgressBar *progressView() const { return m_progressView; }

    void layoutSubviews() override;
    // Sets only the content view's height to what the message and its spinner or bar need.
    void sizeToFit();

private:
    qreal m_leftOffset = 0;
    KRActivityIndicatorView *m_activityIndicator = nullptr;
    KRProgressBar *m_progressView = nullptr;
};
