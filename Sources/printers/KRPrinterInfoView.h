#pragma once

#include "Spoolcraft/PrintService/core/GBPrinter.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"

#include <QtCore/QPointer>

// A view that shows a printer inside a content view inset from its bounds. The base shows
// nothing; printerInfoViewForPrinter() gives the view that suits a printer.
class KRPrinterInfoView : public platform::ui::View
{
    Q_OBJECT

public:
    // A new view the caller owns (the Wi-Fi view, for every printer and for none).
    static KRPrinterInfoView *printerInfoViewForPrinter(const GBPrinter::Ptr &printer);

    explicit KRPrinterInfoView(const QRectF &frame = QRectF());

    // Shows the printer, or that none is chosen; nothing in the base.
    virtual void updateWithPrinter(const GBPrinter::Ptr &printer);

    platform::ui::View *contentView() const { return m_contentView; }
    platform::ui::EdgeInsets contentInsets() const { return m_contentInsets; }
    void setContentInsets(const platform::ui::EdgeInsets &insets);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted) { m_highlighted = highlighted; }
    // Views that know their width size themselves; the base as a plain view does.
    virtual void sizeToFit() { platform::ui::View::sizeToFit(); }

    void layoutSubviews() override;

private:
    QPointer<platform::ui::View> m_contentView;
    platform::ui::EdgeInsets m_contentInsets;
    bool m_highlighted = false;
};
