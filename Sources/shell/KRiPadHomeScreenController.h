#pragma once

#include "KRHomeScreenControllerBase.h"

#include <memory>

namespace platform::ui {
class Label;
}

// The tablet home screen. Until its gadgets surface is built it is a plain page with the
// application's title: the base's services (the "/home" report, the no-Internet alert) work.
class KRiPadHomeScreenController : public KRHomeScreenControllerBase
{
    Q_OBJECT

public:
    static std::shared_ptr<platform::ui::ViewController> homeScreenController();

    void viewDidLoad() override;
    void layoutViews() override;

private:
    platform::ui::Label *m_titleLabel = nullptr;
};
