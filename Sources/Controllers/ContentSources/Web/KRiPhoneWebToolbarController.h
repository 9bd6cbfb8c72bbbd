/*
 * Declares the phone form of the shared web toolbar. m_editing is its central state: the text
 * field hooks and endEditing() change it, and the base class learns of it through the
 * isEditingAddress() override.
 */
#pragma once

#include "KRWebToolbarControllerBase.h"

namespace platform::ui {
class ImageView;
} // namespace platform::ui

// The phone's toolbar: one address field that widens while edited, with the suggestions under it.
class KRiPhoneWebToolbarController : public KRWebToolbarControllerBase
{
    Q_OBJECT

public:
    static constexpr qreal ToolbarHeight = 44;
    // Shared by the widening, the shrinking and the fade of the suggestion list.
    static constexpr double EditingAnimationDuration = 0.4;

    KRiPhoneWebToolbarController();

    void viewDidLoad() override;
    unsigned supportedInterfaceOrientations() const override;

    bool isEditing() const { return m_editing; }
    platform::ui::View *addressView() const { return m_addressView; }
    platform::ui::View *separatorView() const { return m_separatorView; }

    void cancelEditing(platform::ui::View *sender) override;
    // Does nothing unless editing; cancelEditing() adds restoring the URL and telling the
    // delegate.
    void endEditing();

    std::optional<bool> textFieldShouldBeginEditing(platform::ui::TextField *) override;
    std::optional<bool> textFieldShouldChangeCharacters(platform::ui::TextField *, int, int, const QString &) override;
    std::optional<bool> textFieldShouldReturn(platform::ui::TextField *) override;
    void suggestedURLsTableControllerDidSelectURL(KRSuggestedURLsTableController *, const QUrl &URL) override;
    void suggestedURLsTableControllerDidScroll(KRSuggestedURLsTableController *) override;

protected:
    bool isEditingAddress() const override { return m_editing; }

private:
    void showSuggestions();
    // Valid only once viewDidLoad() has placed the forward button, from which the resting frame is
    // measured.
    QRectF addressFrame(bool editing) const;

    // These three are null until viewDidLoad() creates them and adds them to the view tree, so the
    // accessors above return null before that.
    platform::ui::View *m_addressView = nullptr;
    platform::ui::ImageView *m_addressBackground = nullptr;
    platform::ui::View *m_separatorView = nullptr;
    bool m_editing = false;
};
