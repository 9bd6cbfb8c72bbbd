#pragma once

#include "KRViewController.h"

#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"

#include <QtCore/QPointer>
#include <QtGui/QImage>

#include <algorithm>

#include <vector>

class MPUIBuilder;

namespace platform::ui {
class ImageView;
class Label;
class View;
} // namespace platform::ui

// Content alignment of a suggestion column.
enum { KRSuggestionAlignmentBottom = 0, KRSuggestionAlignmentCenter = 1, KRSuggestionAlignmentTop = 2 };

// Fills an empty or blocked area with a centred column: an optional icon, a bold header, an
// explanatory text and optionally an action view with its own header above it.
class KRSuggestionViewController : public KRViewController
{
    Q_OBJECT

public:
    // Tags ordering the content views within their group.
    enum { IconTag = 1, HeaderTag = 2, ActionViewTag = 3, ActionViewHeaderTag = 4, TextTag = 5 };

    KRSuggestionViewController();
    ~KRSuggestionViewController() override;

    void viewDidLoad() override;

    QImage icon() const;
    void setIcon(const QImage &icon);
    QString header() const;
    void setHeader(const QString &header);
    QString text() const;
    void setText(const QString &text);
    QString actionViewHeader() const;
    void setActionViewHeader(const QString &header);
    platform::ui::View *actionView() const { return m_actionView; }
    // The view is kept (not owned while outside the column) and added at the next layout.
    void setActionView(platform::ui::View *view);
    int contentAlignment() const { return m_contentAlignment; }
    void setContentAlignment(int alignment);
    platform::ui::EdgeInsets contentInsets() const { return m_contentInsets; }
    void setContentInsets(const platform::ui::EdgeInsets &insets);

    platform::ui::ImageView *iconView() const { return m_iconView; }
    platform::ui::Label *headerLabel() const { return m_headerLabel; }
    platform::ui::Label *textLabel() const { return m_textLabel; }
    platform::ui::Label *actionViewHeaderLabel() const { return m_actionViewHeaderLabel; }
    platform::ui::View *contentView() const { return m_contentView; }

    void showInView(platform::ui::View *host);
    void dismiss();
    bool isInstalled();

    // Hooks.
    virtual QColor textColor();
    virtual void setupLabel(platform::ui::Label *label);
    virtual void setupHeaderLabel(platform::ui::Label *label);
    virtual void setupTextLabel(platform::ui::Label *label);
    virtual qreal indentAfterView(platform::ui::View *view);
    virtual QSizeF contentViewMaxSize();
    virtual std::vector<platform::ui::View *> viewsToShow();

    // Layout steps.
    std::vector<platform::ui::View *> nonLabelsToShow();
    std::vector<platform::ui::Label *> labelsToShow();
    template <typename T> static void sortedViews(std::vector<T *> &views)
    {
        std::stable_sort(views.begin(), views.end(), [](T *a, T *b) { return a->tag() < b->tag(); });
    }
    // Returns the content height; W is the content width.
    qreal setupViewsSize(const std::vector<platform::ui::View *> &views,
        const std::vector<platform::ui::Label *> &labels, qreal *contentWidth = nullptr);
    qreal setupLabelsSize(const std::vector<platform::ui::Label *> &labels, const QSizeF &maxSize);
    virtual QSizeF requiredSizeForLabel(platform::ui::Label *label, const QSizeF &maxSize);
    void layoutViews() override;

protected:
    // The builder of the class, or a plain one while none is installed.
    std::shared_ptr<MPUIBuilder> builder() const;
    platform::ui::Label *makeLabel(int tag);
    void setLabelText(platform::ui::Label *&label, int tag, const QString &text);

private:
    platform::ui::View *m_contentView = nullptr;
    platform::ui::ImageView *m_iconView = nullptr;
    platform::ui::Label *m_headerLabel = nullptr;
    platform::ui::Label *m_textLabel = nullptr;
    platform::ui::Label *m_actionViewHeaderLabel = nullptr;
    QPointer<platform::ui::View> m_actionView;
    int m_contentAlignment = KRSuggestionAlignmentBottom;
    platform::ui::EdgeInsets m_contentInsets;
};

// Image, status and detailed status centred as one block in the view.
class MPErrorStatusView : public platform::ui::View
{
    Q_OBJECT

public:
    explicit MPErrorStatusView(const QRectF &frame = QRectF());

    platform::ui::Label *statusLabel = nullptr;
    platform::ui::Label *detailedStatusLabel = nullptr;
    platform::ui::ImageView *imageView = nullptr;
    platform::ui::View *contentView = nullptr;

    void setFrame(const QRectF &frame) override;
    void layoutSubviews() override;
};
