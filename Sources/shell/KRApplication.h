#pragma once

#include <QtWidgets/QApplication>

#include <functional>

// The application object of the program: an exception that escapes an event handler ends the
// process through the uncaught-exception reporter instead of unwinding through the event loop.
class KRApplication : public QApplication
{
    Q_OBJECT

public:
    KRApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // Runs one delivery; an exception it throws terminates the process (reported first when the
    // reporter is installed).
    static bool dispatchGuarded(const std::function<bool()> &deliver);
};
