#pragma once

#include "platform/ui/View.h"

#include <QtCore/QPointer>

class KRView;

class KRViewDelegate
{
public:
    virtual ~KRViewDelegate() = default;
    virtual void layoutSubviews(KRView *) {}
};

// A screen's root view that tells its delegate (not retained) of every layout pass.
class KRView : public platform::ui::View
{
    Q_OBJECT
    // Observable: observers hear after the view moved into or out of a window.
    Q_PROPERTY(QObject *window READ windowObject NOTIFY windowChanged)

public:
    explicit KRView(const QRectF &frame = QRectF());

    KRViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(KRViewDelegate *delegate) { m_delegate = delegate; }

    void layoutSubviews() override;
    void didMoveToWindow() override;

    QObject *windowObject() const;

signals:
    void windowChanged();

private:
    KRViewDelegate *m_delegate = nullptr;
};
