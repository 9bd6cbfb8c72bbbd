#include "ScreenPreviewRegistry.h"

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
        if (found != m_previews.end())
            *found = { name, library, show };
        else
            m_previews.append({ name, library, show });
    }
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
    for (const Preview &preview : m_previews)
        if (preview.name == name)
            return &preview;
    return nullptr;
}

bool ScreenPreviewRegistry::show(platform::ui::Window &window, const QString &name) const
{
    const Preview *found = preview(name);
    return found && found->show && found->show(window, name);
}
