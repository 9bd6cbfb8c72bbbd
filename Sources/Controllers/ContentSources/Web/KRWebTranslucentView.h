#pragma once

#include "platform/ui/View.h"

// Told when the dimming layer is touched.
class KRWebTranslucentViewHandler
{
public:
    virtual ~KRWebTranslucentViewHandler() = default;
    virtual void cancelEditing(platform::ui::View *sender) = 0;
};

// The dimming layer over the browser while an address is edited (or a preview column is open on
// a tablet): a touch first ends the editing, then goes on to what lies beneath.
class KRWebTranslucentView : public platform::ui::View
{
    Q_OBJECT

public:
    explicit KRWebTranslucentView(const QRectF &frame = QRectF());

    KRWebTranslucentViewHandler *handler() const { return m_handler; }
    void setHandler(KRWebTranslucentViewHandler *handler) { m_handler = handler; }

    void touchesBegan(const platform::ui::Touch &touch) override;

private:
    KRWebTranslucentViewHandler *m_handler = nullptr;
};
