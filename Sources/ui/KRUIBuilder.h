#pragma once

#include "MPUIBuilder.h"

#include <QtCore/QString>

#include <functional>
#include <memory>

// The application's default builder. Feature builders derive from it; a tablet twin is the class
// of the same name with "KRiPad" in place of "KR", found by name at run time.
class KRUIBuilder : public MPUIBuilder
{
    Q_OBJECT

public:
    using Factory = std::function<std::shared_ptr<KRUIBuilder>()>;

    KRUIBuilder() = default;

    QColor greyBackgroundColor() override;

    // Makes a builder of class T for the idiom: on a tablet (idiom 1) its tablet twin when one is
    // registered and T is not already a tablet builder; otherwise a plain T.
    template <typename T> static std::shared_ptr<KRUIBuilder> initForDeviceIdiom(int idiom)
    {
        auto builder = std::make_shared<T>();
        return twinForDeviceIdiom(builder, idiom);
    }

    // Builder classes that may be found by name (tablet twins). Registering a name again replaces it.
    static void registerBuilderClass(const QString &className, Factory factory);
    static std::shared_ptr<KRUIBuilder> builderOfClassNamed(const QString &className);

private:
    static std::shared_ptr<KRUIBuilder> twinForDeviceIdiom(std::shared_ptr<KRUIBuilder> builder, int idiom);
};
