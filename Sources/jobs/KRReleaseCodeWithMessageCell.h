#pragma once

#include "OVJob.h"

#include "platform/ui/TableViewCell.h"

#include <QtCore/QPointer>

#include <functional>

namespace platform::ui {
class Button;
class ImageView;
class Label;
} // namespace platform::ui

// The release code of a print-location job in large type with its validity, a button that mails
// the code and, on tablets with an important message, that message in a second column.
class KRReleaseCodeWithMessageCell : public platform::ui::TableViewCell
{
    Q_OBJECT

public:
    using Action = std::function<void(KRReleaseCodeWithMessageCell *)>;

    KRReleaseCodeWithMessageCell(
        const std::shared_ptr<OVJob> &job, const QString &message, const QString &reuseIdentifier);
    ~KRReleaseCodeWithMessageCell() override;

    platform::ui::Label *releaseCodeLabel() const { return m_releaseCodeLabel; }
    platform::ui::Label *expirationDateLabel() const { return m_expirationDateLabel; }
    platform::ui::Label *messageLabel() const { return m_messageLabel; }
    platform::ui::ImageView *releaseCodeBackgroundView() const { return m_releaseCodeBackgroundView; }
    platform::ui::ImageView *messageBackgroundView() const { return m_messageBackgroundView; }
    platform::ui::Button *sendCodeButton() const { return m_sendCodeButton; }

    // What the button does, with this cell; an empty action does nothing.
    void setAction(Action action) { m_action = std::move(action); }

    // The validity text from now (the scheduler's clock) to the date; null for no date or now.
    static QString expirationStringFromDate(const QDateTime &date);

    static qreal backgroundHorizontalOffset();
    static qreal releaseCodeLabelVerticalOffset();
    static qreal expirationLabelTopOffset();
    static qreal expirationLabelBottomOffset();
    static QColor labelTextColorPad();
    QColor labelTextColorPhone() const;

    QSizeF sizeThatFits(const QSizeF &size) const override;
    void layoutSubviews() override;
    void setHighlighted(bool highlighted, bool animated) override;
    void sendCode();

private:
    qreal columnWidth(qreal width) const;

    QPointer<platform::ui::Label> m_releaseCodeLabel;
    QPointer<platform::ui::Label> m_expirationDateLabel;
    QPointer<platform::ui::Label> m_messageLabel;
    QPointer<platform::ui::ImageView> m_releaseCodeBackgroundView;
    QPointer<platform::ui::ImageView> m_messageBackgroundView;
    QPointer<platform::ui::Button> m_sendCodeButton;
    Action m_action;
};
