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

public:
    explicit KRView(const QRectF &frame = QRectF());

    KRViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(KRViewDelegate *delegate) { m_delegate = delegate; }

    void layoutSubviews() override;

private:
    KRViewDelegate *m_delegate = nullptr;
};
