#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"

// A row of page dots in a colour style, with a gap between dots; a tap on either half moves one page.
class KRPageControl : public platform::ui::Control
{
    Q_OBJECT
public:
    enum Style : qint32 { Automatic = 0, Blue = 1, Grey = 2, White = 3 };

    explicit KRPageControl(qint32 style = Automatic);

    int numberOfPages() const { return m_numberOfPages; }
    // A negative count is 0.
    void setNumberOfPages(int count);
    int currentPage() const { return m_currentPage; }
    // Clamped into the pages (0 without pages).
    void setCurrentPage(int page);
    // 0 means the idiom's default.
    qreal pagesGap() const;
    void setPagesGap(qreal gap);
    qint32 style() const { return m_style; }
    // The style in use: blue on tablets and white on phones for the automatic style.
    qint32 styleInUse() const;
    QImage image() const;
    QImage highlightedImage() const;

    void layoutSubviews() override;

protected:
    void endTracking(const platform::ui::Touch &touch) override;

private:
    qint32 m_style;
    int m_numberOfPages = 0;
    int m_currentPage = 0;
    qreal m_pagesGap = 0;
    std::vector<platform::ui::ImageView *> m_dots;
};
