#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

namespace platform::ui {
class Window;
}

// Screens shown alone over made-up data, for a person or a screenshot to look at. Each library that
// offers some keeps them in its own <Library>Previews file and adds them here when asked to (its
// register...Previews function); the application itself never asks.
class ScreenPreviewRegistry
{
public:
    // Shows the named screen in the window; false when it cannot.
    using Show = std::function<bool(platform::ui::Window &window, const QString &name)>;

    struct Preview
    {
        QString name;
        QString library;
        Show show;
        // Refused on a phone, as the screen only exists on tablets.
        bool tabletOnly = false;
    };

    static ScreenPreviewRegistry &shared();

    // Adds the names, each shown by show. A name already there is shown by the later registration:
    // a library built on another shows that screen over its own services.
    void add(const QString &library, const QStringList &names, const Show &show);
    // The named screens exist on tablets only: a phone refuses them rather than draw them shrunk.
    void setTabletOnly(const QStringList &names);
    QStringList names() const;
    // Nothing for an unknown name.
    const Preview *preview(const QString &name) const;
    // False for an unknown name, a tablet-only screen on a phone or a screen that could not be shown.
    bool show(platform::ui::Window &window, const QString &name) const;

private:
    QList<Preview> m_previews;
};
