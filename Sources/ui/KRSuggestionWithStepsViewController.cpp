/*
 * Extends the suggestion column with rows of icon and text that explain how to allow access. The
 * constructor builds the rows for one steps set, and viewsToShow appends them, so the base layout
 * adds them to the content view. The layout here then resizes the content view to the inset area
 * and stacks everything again with the rows at one common width. Fonts, colours and gaps differ
 * between pad and other devices through the overridden hooks.
 */
#include "KRSuggestionWithStepsViewController.h"
#include "KRInterfaceConditions.h"

#include "KRViewWithImageAndText.h"
#include "MPUIBuilder.h"

#include "foundation/GBSystemVersion.h"
#include "foundation/KRGATracker.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

namespace {

// Selects the icon set and, on a pad, the cap insets of the fourth step.
bool isModernSystem()
{
    return GBSystemVersion::version() >= 70000;
}

} // namespace

KRSuggestionWithStepsViewController::KRSuggestionWithStepsViewController(int stepsSetType)
    : m_stepsSetType(stepsSetType)
{
    // The view has to exist before the steps can be parented to it. Virtual calls made from this
    // constructor reach the overrides of this class, but not those of a class derived from it.
    view();
    m_currentSteps = stepsViewsForStepsSetType(stepsSetType);
    for (auto *step : m_currentSteps)
        step->setParent(view()); // owned until the first layout puts it into the column
    setContentInsets(isPad() ? QMarginsF(64, 183, 0, 0) : QMarginsF(0, 60, 0, 0));
}

QString KRSuggestionWithStepsViewController::closeButtonTitle() const
{
    return platform::localizedString("cCancel");
}

// Fills the map on the first call and reuses it afterwards. Icons pair with the titles by
// position, so both lists of a set must keep the same order.
const QMap<int, QList<QImage>> &KRSuggestionWithStepsViewController::stepsIcons()
{
    if (m_stepsIcons.isEmpty()) {
        const QString suffix = isModernSystem() ? "IOS7" : "IOS6";
        auto image = [&](const char *name) { return platform::NamedImageCache::imageNamed(name + suffix); };
        m_stepsIcons[KRStepsSetPhotoLibrary]
            = { image("SystemSettings"), image("PrivacyIcon"), image("PhotosIcon"), image("SwitchControlIcon") };
        m_stepsIcons[KRStepsSetContacts]
            = { image("SystemSettings"), image("PrivacyIcon"), image("ContactsIcon"), image("SwitchControlIcon") };
    }
    return m_stepsIcons;
}

// Holds localization keys, not display text. They are translated when the step views are built.
const QMap<int, QStringList> &KRSuggestionWithStepsViewController::stepsTitles()
{
    if (m_stepsTitles.isEmpty()) {
        m_stepsTitles[KRStepsSetPhotoLibrary] = { "cSuggestionStepOpenDeviceSettings", "cSuggestionStepTapPrivacy",
            "cSuggestionStepTapPhotos", "cSuggestionStepSwitchOn" };
        m_stepsTitles[KRStepsSetContacts] = { "cSuggestionStepOpenDeviceSettings", "cSuggestionStepTapPrivacy",
            "cSuggestionStepTapContacts", "cSuggestionStepSwitchOn" };
    }
    return m_stepsTitles;
}

// Makes new views on each call and leaves their ownership to the caller. An unknown set gives an
// empty list, and if the two lists differ in length the extra entries are ignored.
std::vector<KRViewWithImageAndText *> KRSuggestionWithStepsViewController::stepsViewsForStepsSetType(int type)
{
    std::vector<KRViewWithImageAndText *> steps;
    if (!stepsIcons().contains(type) || !stepsTitles().contains(type))
        return steps;
    const QList<QImage> icons = stepsIcons().value(type);
    const QStringList titles = stepsTitles().value(type);
    for (qsizetype i = 0; i < std::min(icons.size(), titles.size()); ++i) {
        auto *step = new KRViewWithImageAndText;
        setupLabel(step->label());
        // Has to follow setupLabel, which centres the text.
        step->label()->setTextAlignment(TextAlignment::Left);
        QSizeF caps(21, 10);
        // Only the fourth step, the one with the switch icon, gets different caps: 12 wide off the
        // pad, and on the pad 9 with the newer icons or 20 with the older ones. The others keep
        // 21.
        if (i == 3)
            caps = !isPad() ? QSizeF(12, 10) : (isModernSystem() ? QSizeF(9, 10) : QSizeF(20, 10));
        step->setContentCapInsets(caps);
        step->setImage(icons[i]);
        step->setText(platform::localizedString(titles[i]));
        steps.push_back(step);
    }
    return steps;
}

void KRSuggestionWithStepsViewController::viewWillAppear(bool animated)
{
    KRSuggestionViewController::viewWillAppear(animated);
    // Only the photo library set is reported to tracking; the contacts set is not.
    if (m_stepsSetType == KRStepsSetPhotoLibrary)
        KRGATracker::trackScreen("/photos/error-photo-access");
}

QColor KRSuggestionWithStepsViewController::textColor()
{
    return isPad() ? QColor(99, 99, 99) : QColor(Qt::black);
}

void KRSuggestionWithStepsViewController::setupLabel(Label *label)
{
    KRSuggestionViewController::setupLabel(label);
    label->setFont(isPad() ? builder()->listFontOfSize(15) : builder()->defaultFontOfSize(15));
    // Removes the shadow set by the base class. With a zero offset, the base measuring adds no
    // extra height to the label.
    label->setShadowColor(QColor());
    label->setShadowOffset(QSizeF(0, 0));
}

void KRSuggestionWithStepsViewController::setupHeaderLabel(Label *label)
{
    // The base method calls the virtual setupLabel, so the general style of this class is applied
    // before the header's own font.
    KRSuggestionViewController::setupHeaderLabel(label);
    label->setFont(isPad() ? builder()->boldListFontOfSize(16) : builder()->defaultFontOfSize(18));
    label->setShadowColor(QColor());
    label->setShadowOffset(QSizeF(0, 0));
}

void KRSuggestionWithStepsViewController::setupTextLabel(Label *label)
{
    setupLabel(label);
    if (isPad()) {
        label->setFont(builder()->listFontOfSize(14));
    } else {
        label->setFont(builder()->defaultFontOfSize(16));
        label->setTextColor(QColor(139, 139, 139));
    }
}

// The null check matters because headerLabel() and textLabel() are null when unset and would
// otherwise match a null view. The negative gap on the pad makes neighbouring rows overlap by 5.
qreal KRSuggestionWithStepsViewController::indentAfterView(View *view)
{
    if (view && view == headerLabel())
        return isPad() ? 12 : 7;
    if (view && view == textLabel())
        return isPad() ? 30 : 54;
    return isPad() ? -5 : 0;
}

QSizeF KRSuggestionWithStepsViewController::contentViewMaxSize()
{
    return QSizeF(view()->bounds().width() - 20, view()->bounds().height());
}

std::vector<View *> KRSuggestionWithStepsViewController::viewsToShow()
{
    auto views = KRSuggestionViewController::viewsToShow();
    // The steps are absent from the lists the base class measures, so its content height does not
    // include them.
    views.insert(views.end(), m_currentSteps.begin(), m_currentSteps.end());
    return views;
}

void KRSuggestionWithStepsViewController::layoutViews()
{
    // Runs first because it sizes the icon, labels and action view and adds the steps to the
    // content view. The frames it sets are then moved below, but the heights of those views are
    // kept.
    KRSuggestionViewController::layoutViews();
    View *content = contentView();
    if (!content)
        return;
    const QRectF contentFrame = insetRect(view()->bounds(), contentInsets());
    content->setFrame(contentFrame);
    qreal stepWidth = 0;
    for (auto *step : m_currentSteps) {
        step->setFrame(QRectF(QPointF(0, 0), contentFrame.size()));
        step->sizeToFit();
        // All steps take the width of the widest, so their icons and left-aligned texts line up.
        // Widths of 180, 220 and 200 in an area 300 wide make each step 220 wide at x 40.
        stepWidth = std::max(stepWidth, step->frame().width());
    }
    stepWidth = std::min(stepWidth, contentFrame.width());
    qreal y = 0;
    qreal lowestStepBottom = 0;
    // In the column's visual order: icon, header, text, action, then the steps.
    for (View *v : viewsToShow()) {
        const bool isStep = std::find(m_currentSteps.begin(), m_currentSteps.end(), v) != m_currentSteps.end();
        const qreal width = isStep ? stepWidth : v->frame().width();
        v->setFrame(QRectF(roundHalfAway((contentFrame.width() - width) * 0.5), y, width, v->frame().height()));
        if (isStep) {
            // The width may have changed since sizeToFit, so the row arranges its contents again.
            v->layoutSubviews();
            lowestStepBottom = std::max(lowestStepBottom, v->frame().bottom());
        }
        y = roundHalfAway(y + v->frame().height() + indentAfterView(v));
    }
    // Steps that run below the area move the whole column up by the overflow.
    const qreal excess = lowestStepBottom - contentFrame.height();
    // Only the top edge moves, so the frame also grows by the excess. If the steps end at 430 in
    // an area 400 high, the top rises by 30 and the last step ends at the area's bottom edge.
    if (excess > 0)
        content->setFrame(contentFrame.adjusted(0, -excess, 0, 0));
}
