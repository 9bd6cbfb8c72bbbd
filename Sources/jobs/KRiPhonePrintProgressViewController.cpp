/*
 * Builds the phone's print progress view when it loads: a clear root with a panel pinned to its
 * bottom edge, whose stretched picture lies behind what the UI builder adds.
 */
#include "KRiPhonePrintProgressViewController.h"

#include "MPUIBuilder.h"
#include "MPUIManager.h"

#include "platform/NamedImageCache.h"
#include "platform/ui/ImageView.h"

using namespace platform::ui;

KRiPhonePrintProgressViewController::KRiPhonePrintProgressViewController() = default;

KRiPhonePrintProgressViewController::~KRiPhonePrintProgressViewController() = default;

void KRiPhonePrintProgressViewController::viewDidLoad()
{
    KRViewController::viewDidLoad();
    View *root = view();
    root->setBackgroundColor(Qt::transparent);
    const QRectF bounds = root->bounds();
    // In a root 800 points high, the panel starts at 668 and reaches the bottom edge.
    constexpr qreal height = 132;
    m_progressHolder = new View(QRectF(0, bounds.height() - height, bounds.width(), height));
    // The flexible top margin absorbs height changes, so the panel keeps its height and stays at
    // the bottom.
    m_progressHolder->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    auto *background = new ImageView();
    const QImage image = platform::NamedImageCache::imageNamed(QStringLiteral("navigation-bar-preview"));
    // Stretched over the whole panel, its top line kept.
    background->setImage(platform::ResizableImage { image, QMarginsF(2, 2, 2, 2) });
    background->setFrame(m_progressHolder->bounds());
    background->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    m_progressHolder->addSubview(background);
    UIBuilderOrPlain(this)->setupHolderView(m_progressHolder);
    root->addSubview(m_progressHolder);
}
