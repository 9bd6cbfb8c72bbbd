/*
 * Turns the suggestion column into instructions for one steps set, fixed at construction. The
 * overrides are mostly hooks that the base class calls while it styles and lays out the column, so
 * their results must suit the order in which it calls them.
 */
#pragma once

#include "KRSuggestionViewController.h"

#include <QtCore/QMap>

class KRViewWithImageAndText;

// Steps sets.
enum { KRStepsSetPhotoLibrary = 0, KRStepsSetContacts = 1 };

// A suggestion followed by four numbered how-to steps for allowing access in the device settings.
class KRSuggestionWithStepsViewController : public KRSuggestionViewController
{
    Q_OBJECT

public:
    explicit KRSuggestionWithStepsViewController(int stepsSetType = KRStepsSetPhotoLibrary);

    int stepsSetType() const { return m_stepsSetType; }
    const std::vector<KRViewWithImageAndText *> &currentSteps() const { return m_currentSteps; }
    QString closeButtonTitle() const override;
    // The returned views have no parent yet, so the caller must take them over.
    std::vector<KRViewWithImageAndText *> stepsViewsForStepsSetType(int type);
    const QMap<int, QList<QImage>> &stepsIcons();
    const QMap<int, QStringList> &stepsTitles();

    void viewWillAppear(bool animated) override;
    QColor textColor() override;
    void setupLabel(platform::ui::Label *label) override;
    void setupHeaderLabel(platform::ui::Label *label) override;
    void setupTextLabel(platform::ui::Label *label) override;
    qreal indentAfterView(platform::ui::View *view) override;
    QSizeF contentViewMaxSize() override;
    std::vector<platform::ui::View *> viewsToShow() override;
    void layoutViews() override;

private:
    int m_stepsSetType;
    // Used for layout and lookup; the view hierarchy owns the steps.
    std::vector<KRViewWithImageAndText *> m_currentSteps;
    // Both maps stay empty until their getters are first called.
    QMap<int, QList<QImage>> m_stepsIcons;
    QMap<int, QStringList> m_stepsTitles;
};
