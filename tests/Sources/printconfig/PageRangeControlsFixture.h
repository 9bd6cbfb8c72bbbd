#pragma once

#include "Spoolcraft/PrintService/core/GBRange.h"

#include <ostream>

// Ranges read as {location, length} in failure messages.
inline void PrintTo(const GBRange &range, std::ostream *os)
{
    *os << "{" << range.location << ", " << range.length << "}";
}

#include "tests/Sources/ui/UIFixture.h"

#include "Sources/printconfig/KRPageRangeSelectionControl.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

#include <QtWidgets/QLineEdit>

// Controls placed in a phone window, with touches sent straight to the window on the manual clock.
namespace pagerangetest {

// Types into a field as the keyboard or a paste would (replacing its text), then ends its editing.
inline void typeInto(platform::ui::TextField *field, const QString &text, bool end = true)
{
    field->becomeFirstResponder();
    field->lineEdit()->selectAll();
    field->lineEdit()->insert(text);
    if (end)
        field->resignFirstResponder();
}

class PageRangeControlsTest : public KRUITest
{
protected:
    void SetUp() override
    {
        KRUITest::SetUp();
        host = std::make_shared<platform::ui::ViewController>();
        window->setRootViewController(host);
    }
    void TearDown() override
    {
        window->setRootViewController(nullptr);
        host.reset();
        KRUITest::TearDown();
    }

    // In the host's view, 295 points wide, sized to fit and laid out; ValueChanged counted.
    template <typename T> T *place(T *control)
    {
        host->view()->addSubview(control);
        control->setFrame(QRectF(40, 100, 295, 0));
        control->sizeToFit();
        control->layoutIfNeeded();
        control->addTarget([this](platform::ui::Control *) { ++valueChanges; }, platform::ui::Control::ValueChanged);
        return control;
    }
    static QPointF centerInWindow(const platform::ui::View *view)
    {
        return view->convertRectToView(view->bounds(), nullptr).center();
    }
    // A finger down: the press of no duration fires on the next tick of the clock.
    void touchDown(const QPointF &point)
    {
        window->sendTouch(platform::ui::Touch::Phase::Began, point);
        advance(1);
    }
    void touchMove(const QPointF &point)
    {
        advance(16);
        window->sendTouch(platform::ui::Touch::Phase::Moved, point);
    }
    void touchUp(const QPointF &point)
    {
        advance(16);
        window->sendTouch(platform::ui::Touch::Phase::Ended, point);
    }
    void doubleTap(const QPointF &point)
    {
        for (int tap = 0; tap < 2; ++tap) {
            touchDown(point);
            touchUp(point);
            advance(50);
        }
    }

    std::shared_ptr<platform::ui::ViewController> host;
    int valueChanges = 0;
};

} // namespace pagerangetest
