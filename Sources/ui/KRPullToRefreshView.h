/*
 * Declares a header whose look follows from one state number and three texts. Its owner sets the
 * texts and then moves the state; the view itself neither watches the table nor starts a refresh.
 */
#pragma once

#include "platform/ui/View.h"

class KRActivityIndicatorView;

namespace platform::ui {
class ImageView;
class Label;
} // namespace platform::ui

// Header states.
enum { KRPullToRefreshPull = 1, KRPullToRefreshRelease = 2, KRPullToRefreshLoading = 3 };

// The header above a table that asks to pull, then to release, then shows a spinner.
class KRPullToRefreshView : public platform::ui::View
{
    Q_OBJECT

public:
    explicit KRPullToRefreshView(const QRectF &frame = QRectF());

    qint32 state() const { return m_state; }
    // A change without animation; the current state given again does nothing.
    void setState(qint32 state) { setState(state, false); }
    void setState(qint32 state, bool animated);

    QString pullToRefreshString() const { return m_pullToRefreshString; }
    // Stores the text without touching the label; it appears when the pull state is next applied.
    // The other two text setters work the same way.
    void setPullToRefreshString(const QString &s) { m_pullToRefreshString = s; }
    QString releaseToRefreshString() const { return m_releaseToRefreshString; }
    void setReleaseToRefreshString(const QString &s) { m_releaseToRefreshString = s; }
    QString loadingString() const { return m_loadingString; }
    void setLoadingString(const QString &s) { m_loadingString = s; }

    platform::ui::ImageView *arrowView() const { return m_arrowView; }
    KRActivityIndicatorView *activityView() const { return m_activityView; }
    platform::ui::Label *textLabel() const { return m_textLabel; }
    // The arrow's turn in radians (2 pi: as drawn, pi: reversed).
    qreal arrowRotation() const { return m_arrowRotation; }

    void layoutSubviews() override;

private:
    void setupWithState(qint32 state);

    // 0 is none of the header states, so the first setState to any of them isn't dropped as a
    // repeat.
    qint32 m_state = 0;
    QString m_pullToRefreshString, m_releaseToRefreshString, m_loadingString;
    platform::ui::ImageView *m_arrowView;
    KRActivityIndicatorView *m_activityView;
    platform::ui::Label *m_textLabel;
    qreal m_arrowRotation = 0;
};
