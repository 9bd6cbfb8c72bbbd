#pragma once

#include "platform/ui/View.h"

#include <QtCore/QPointer>

namespace platform::ui {
class Button;
}

class KRMessageDescriptionView;

// What a message header tells its screen.
class KRMessageDescriptionViewDelegate
{
public:
    virtual ~KRMessageDescriptionViewDelegate() = default;
    // False: not answered, the header ignores its print button.
    virtual bool respondsToMessageDescriptionViewWantsToPrint() const { return false; }
    virtual void messageDescriptionViewWantsToPrint(KRMessageDescriptionView *) { }
};

// The base of the headers shown above a message body. It only keeps the print button's title
// and state; a header with a button overrides the setters to pass them on, and shows the button
// only while the title is not empty. Headers size themselves: the screen sets the width and
// calls sizeToFit().
class KRMessageDescriptionView : public platform::ui::View
{
    Q_OBJECT

public:
    explicit KRMessageDescriptionView(const QRectF &frame = QRectF());

    KRMessageDescriptionViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(KRMessageDescriptionViewDelegate *delegate) { m_delegate = delegate; }

    virtual QString printButtonTitle() const { return m_printButtonTitle; }
    // Passed on to the phone print button when there is one.
    virtual void setPrintButtonTitle(const QString &title);
    virtual bool isPrintButtonEnabled() const { return m_printButtonEnabled; }
    virtual void setPrintButtonEnabled(bool enabled);

protected:
    // For the print button's action: tells the delegate when it answers.
    void printButtonPressed();
    // The phone headers' blue print button (hidden, pressing it calls printButtonPressed) and their
    // one-point bottom line, each added to the header.
    platform::ui::Button *addPhonePrintButton();
    platform::ui::View *addBottomSeparator();

private:
    QPointer<platform::ui::Button> m_phonePrintButton;
    KRMessageDescriptionViewDelegate *m_delegate = nullptr;
    QString m_printButtonTitle;
    bool m_printButtonEnabled = false;
};
