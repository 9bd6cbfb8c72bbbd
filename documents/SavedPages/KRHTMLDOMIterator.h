#pragma once

#include "platform/Error.h"
#include "platform/web/WebView.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <deque>
#include <functional>
#include <memory>

class KRHTMLDOMIterator;

// What the page walk reports, in document order. Every call is optional.
class KRHTMLDOMIteratorDelegate
{
public:
    virtual ~KRHTMLDOMIteratorDelegate() = default;
    virtual void DOMIteratorDidStartDocument(
        KRHTMLDOMIterator *, const QString &title, const QString &type, const QUrl &URL, const QUrl &baseURL)
    {
        (void)title, (void)type, (void)URL, (void)baseURL;
    }
    virtual void DOMIteratorDidFinishDocument(KRHTMLDOMIterator *) { }
    virtual void DOMIteratorDidObtainHTMLHead(KRHTMLDOMIterator *, const QString &head) { (void)head; }
    virtual void DOMIteratorDidStartStylesIteration(KRHTMLDOMIterator *) { }
    virtual void DOMIteratorDidFinishStylesIteration(KRHTMLDOMIterator *) { }
    // A null string is an absent value.
    virtual void DOMIteratorDidBeginStylesheetWithMedia(
        KRHTMLDOMIterator *, const QString &media, const QString &href, bool canProcess)
    {
        (void)media, (void)href, (void)canProcess;
    }
    virtual void DOMIteratorDidEndStyleSheet(KRHTMLDOMIterator *) { }
    virtual void DOMIteratorDidObtainStyleRule(KRHTMLDOMIterator *, const QString &rule) { (void)rule; }
    virtual void DOMIteratorDidStartElementsIteration(KRHTMLDOMIterator *) { }
    virtual void DOMIteratorDidFinishElementsIteration(KRHTMLDOMIterator *) { }
    virtual void DOMIteratorDidBeginContainerElement(
        KRHTMLDOMIterator *, const QString &tag, const QString &attributes, const QString &styles)
    {
        (void)tag, (void)attributes, (void)styles;
    }
    virtual void DOMIteratorDidEndContainerElement(KRHTMLDOMIterator *, const QString &tag) { (void)tag; }
    virtual void DOMIteratorDidObtainSingleElement(KRHTMLDOMIterator *, const QString &tag,
        const QString &attributes, const QString &styles, const QString &text)
    {
        (void)tag, (void)attributes, (void)styles, (void)text;
    }
    virtual void DOMIteratorDidReportError(KRHTMLDOMIterator *, const platform::ErrorPtr &error) { (void)error; }
};

// Walks the document of a live web view with the bundle's page-walking script, a portion of
// style rules or elements at a time, and reports it to the delegate. The web view answers each
// evaluation later, so every step goes on from the answer of the one before; evaluations run
// one at a time in the order asked. Main thread only.
class KRHTMLDOMIterator
{
public:
    // Runs a script in the page and hands its string answer on (empty when there is none).
    using Evaluator = std::function<void(const QString &script, std::function<void(const QString &)> done)>;

    static inline const QString OutputSeparator = QStringLiteral("<GBOutputDiv>");
    static inline const QString FieldSeparator = QStringLiteral("<GBDiv>");
    static inline const QString AttributeSeparator = QStringLiteral("<GBAttribute>");
    static inline const QString EqualsSeparator = QStringLiteral("<GBEquals>");
    static constexpr int StyleRulesPortion = 20;
    static constexpr int ElementsPortion = 30;

    explicit KRHTMLDOMIterator(platform::WebView *webView);
    // Evaluates through the given function instead of a web view.
    explicit KRHTMLDOMIterator(Evaluator evaluator);
    ~KRHTMLDOMIterator();
    KRHTMLDOMIterator(const KRHTMLDOMIterator &) = delete;
    KRHTMLDOMIterator &operator=(const KRHTMLDOMIterator &) = delete;

    // Walks the current document from its start.
    void iterate();
    // Ends the walk for good.
    void stop();
    // Makes a frame's document current; done(false) for an empty id or a frame the script cannot
    // enter. done comes later, on the main thread.
    void setDocumentForFrame(const QString &frameID, std::function<void(bool)> done);
    // Returns to the document that was current before the last successful switch.
    void resetDocumentToParent();

    KRHTMLDOMIteratorDelegate *delegate() const { return m_delegate; }
    void setDelegate(KRHTMLDOMIteratorDelegate *delegate) { m_delegate = delegate; }
    platform::WebView *targetWebView() const { return m_webView.data(); }
    bool isStopped() const { return m_stopped; }
    // The script text, read once; empty when the resource cannot be read.
    const QString &extractionScript();

private:
    enum class Phase { Styles, Elements };

    void prepareScript();
    void evaluate(const QString &script, std::function<void(const QString &)> done);
    void evaluateNext();
    // Each answers false when the walk must not go on (stopped, replaced or destroyed).
    bool runCommand(const QString &command);
    bool runPortion(const QString &answer, const QString &endCommand);
    void startElementsPhase(quint64 walk);
    void nextStylesPortion(quint64 walk);
    void nextElementsPortion(quint64 walk);
    void schedulePortion(Phase phase, quint64 walk);
    void finishDocument();
    void reportError(const QString &message);
    bool isCurrent(quint64 walk) const { return !m_stopped && walk == m_walk; }

    QPointer<platform::WebView> m_webView;
    Evaluator m_evaluator;
    KRHTMLDOMIteratorDelegate *m_delegate = nullptr;
    QString m_extractionScript;
    bool m_scriptRead = false;
    bool m_hasEnclosedStyleSheet = false;
    bool m_stopped = false;
    quint64 m_walk = 0;
    std::deque<std::pair<QString, std::function<void(const QString &)>>> m_pending;
    bool m_evaluating = false;
    QList<quint64> m_timers;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
