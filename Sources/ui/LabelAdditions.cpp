#include "LabelAdditions.h"

#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

#include <QtGui/QFontMetricsF>

#include <limits>

namespace LabelAdditions {

void adjustFontSizeToFitHeightMaxSize(platform::ui::Label *label, double maxSize)
{
    if (!label)
        return;
    const QFont current = label->font();
    // The screens' fonts are sized in pixels (one point each), others in points.
    const double smallest = platform::ui::Font::pointSize(current) * label->minimumScaleFactor();
    const bool inPixels = current.pixelSize() > 0;
    const qreal width = label->bounds().width();
    const qreal height = label->bounds().height();
    QFont chosen = current;
    // Sizes of 0 or less cannot be drawn; they end the search like the smallest size does.
    for (double size = maxSize; size >= smallest && size > 0; size -= 1) {
        QFont candidate = current;
        if (inPixels)
            candidate.setPixelSize(qRound(size));
        else
            candidate.setPointSizeF(size);
        const QRectF needed = QFontMetricsF(candidate).boundingRect(
            QRectF(0, 0, width, std::numeric_limits<qreal>::max() / 4), Qt::TextWordWrap, label->text());
        if (needed.height() <= height) {
            chosen = candidate;
            break;
        }
    }
    label->setFont(chosen);
}

} // namespace LabelAdditions
