#pragma once

#include "KRSuggestionViewController.h"

#include <functional>

namespace platform::ui {
class Button;
} // namespace platform::ui

// Shown in place of a preview that only the cloud service can render: a document icon, an
// explanation and a Preview button that starts the rendering.
class KRPreviewRequiredController : public KRSuggestionViewController
{
    Q_OBJECT

public:
    KRPreviewRequiredController();

    // Tablets style the screen with the suggestion builder; phones keep the default.
    static void registerUIBuilder();

    platform::ui::Button *previewButton() const { return m_previewButton; }
    bool isAllowPreview() const;
    void setAllowPreview(bool allow);

    // Builds the content once; later calls do nothing.
    void setup();
    void setPreviewTarget(std::function<void()> action);
    // Shows the screen over the view's bounds, again even when it is already there.
    void showInView(platform::ui::View *host);
    void dismiss();

    void viewWillAppear(bool animated) override;
    QSizeF contentViewMaxSize() override { return QSizeF(230, 300); }
    void setupLabel(platform::ui::Label *label) override;

private:
    platform::ui::Button *m_previewButton = nullptr;
};
