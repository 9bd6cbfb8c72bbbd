#include "KRUIBuilder.h"

#include "KRiPadUIBuilder.h"

#include <QtCore/QHash>

namespace {

QHash<QString, KRUIBuilder::Factory> &builderClasses()
{
    // The default builder's twin is always known, whatever the link order.
    static QHash<QString, KRUIBuilder::Factory> classes {
        { QStringLiteral("KRiPadUIBuilder"), [] { return std::make_shared<KRiPadUIBuilder>(); } },
    };
    return classes;
}

} // namespace

QColor KRUIBuilder::greyBackgroundColor()
{
    return QColor(162, 163, 164);
}

void KRUIBuilder::registerBuilderClass(const QString &className, Factory factory)
{
    if (className.isEmpty() || !factory)
        return;
    builderClasses().insert(className, std::move(factory));
}

std::shared_ptr<KRUIBuilder> KRUIBuilder::builderOfClassNamed(const QString &className)
{
    const auto it = builderClasses().constFind(className);
    return it == builderClasses().constEnd() ? nullptr : (*it)();
}

std::shared_ptr<KRUIBuilder> KRUIBuilder::twinForDeviceIdiom(std::shared_ptr<KRUIBuilder> builder, int idiom)
{
    if (idiom != 1 || builder->inherits("KRiPadUIBuilder"))
        return builder;
    QString name = QString::fromLatin1(builder->metaObject()->className());
    name.replace(QStringLiteral("KR"), QStringLiteral("KRiPad"));
    if (auto twin = builderOfClassNamed(name))
        return twin;
    return builder;
}
