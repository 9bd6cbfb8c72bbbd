#include "KRApplication.h"

#include <exception>

KRApplication::KRApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{ }

bool KRApplication::notify(QObject *receiver, QEvent *event)
{
    return dispatchGuarded([&] { return QApplication::notify(receiver, event); });
}

bool KRApplication::dispatchGuarded(const std::function<bool()> &deliver)
{
    try {
        return deliver();
    } catch (...) {
        // Inside the handler the exception is still current, so the terminate handler sees it.
        std::terminate();
    }
}
