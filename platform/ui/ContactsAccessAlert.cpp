/*
 * Puts the contacts store's access question to the user and passes the tapped button back as a yes
 * or no.
 */
#include "ContactsAccessAlert.h"

#include "AlertView.h"

#include "platform/ContactsStore.h"

#include <QtCore/QCoreApplication>

namespace platform::ui::ContactsAccessAlert {

void install()
{
    ContactsStore::setAccessAsker([](std::function<void(bool)> answer) {
        const QString application = QCoreApplication::applicationName();
        auto *alert = new AlertView(QObject::tr("\u201c%1\u201d Would Like to Access Your Contacts").arg(application),
            QString(), nullptr, QObject::tr("Don't Allow"), { QObject::tr("OK") });
        // The callback is captured by copy to outlive the asker's return. Only index 1 grants
        // access.
        alert->onDismiss = [answer](int index) { answer(index == 1); };
        alert->show();
    });
}

} // namespace platform::ui::ContactsAccessAlert
