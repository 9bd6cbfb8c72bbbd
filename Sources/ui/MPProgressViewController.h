#pragma once

#include "platform/ui/ViewController.h"

#include <QtCore/QMarginsF>
#include <QtGui/QColor>
#include <QtGui/QFont>

#include <functional>

class MPProgressView;

// An overlay over one view (or a frame of it) with a spinner, a title and a message, keeping
// touches away from what lies beneath.
class MPProgressViewController : public platform::ui::ViewController
{
    Q_OBJECT

public:
    explicit MPProgressViewController(int activityStyle = 2);

    int activityStyle() const { return m_activityStyle; }
    MPProgressView *progressView();

    void showInView(platform::ui::View *view);
    // Does nothing while already shown in that view.
    void showInView(platform::ui::View *view, const QRectF &frame);
    void dismiss();

    QString title() const;
    void setTitle(const QString &title) override;
    QString message() const;
    void setMessage(const QString &message);
    QColor textColor();
    void setTextColor(const QColor &color);
    QFont textFont();
    void setTextFont(const QFont &font);
    QMarginsF contentInsets();
    void setContentInsets(const QMarginsF &insets);
    bool showActivity();
    void setShowActivity(bool show);

    // Shows a "cCancel" button on the overlay that runs the handler (a sign-in waiting for the
    // browser, say); null takes it away.
    void setCancelHandler(std::function<void()> handler);

    void loadView() override;

private:
    int m_activityStyle;
    std::function<void()> m_cancelHandler;
};
