/*
 * Keeps a list of named previews and runs the one asked for. Libraries add names with a callback
 * first, then mark some as tablet only, and show looks the name up, checks the device and calls
 * the callback.
 */
#include "ScreenPreviewRegistry.h"

#include "platform/Device.h"

#include <algorithm>

ScreenPreviewRegistry &ScreenPreviewRegistry::shared()
{
    static ScreenPreviewRegistry registry;
    return registry;
}

void ScreenPreviewRegistry::add(const QString &library, const QStringList &names, const Show &show)
{
    for (const QString &name : names) {
        const auto found = std::find_if(
            m_previews.begin(), m_previews.end(), [&name](const Preview &preview) { return preview.name == name; });
        // The entry keeps its place in the list and its tablet-only mark; only the library and the
        // callback change.
        if (found != m_previews.end())
            *found = { name, library, show, found->tabletOnly };
        else
            m_previews.append({ name, library, show });
    }
}

void ScreenPreviewRegistry::setTabletOnly(const QStringList &names)
{
    // Marks only names already added, so add has to run first.
    for (Preview &preview : m_previews)
        if (names.contains(preview.name))
            preview.tabletOnly = true;
}

QStringList ScreenPreviewRegistry::names() const
{
    QStringList names;
    for (const Preview &preview : m_previews)
        names << preview.name;
    return names;
}

const ScreenPreviewRegistry::Preview *ScreenPreviewRegistry::preview(const QString &name) const
{
    // The answer points into the list, so it must not be kept across a later add.
    for (const Preview &preview : m_previews)
        if (preview.name == name)
            return &preview;
    return nullptr;
}

bool ScreenPreviewRegistry::show(platform::ui::Window &window, const QString &name) const
{
    const Preview *found = preview(name);
    if (!found || !found->show)
        return false;
    if (found->tabletOnly
        && platform::Device::current().userInterfaceIdiom() != platform::Device::UserInterfaceIdiom::Pad)
        return false;
    return found->show(window, name);
}
