#pragma once

#include "KRAddressBook.h"

#include "Spoolcraft/PrintService/core/GBPrinter.h"
#include "foundation/MPBackgroundTask.h"

#include <QtCore/QVariantMap>

#include <memory>

// Which printers have a contact holding their e-mail address: printer identifier -> contact
// record ID, kept under "PrintersAddressBookMapKey" of the user defaults. Every manager of the
// process shares one map, read on the first use (and checked against the contacts then) and
// written back after every change; each check on return to the foreground drops entries whose
// contact was deleted outside. Main thread.
class KRPrintersAddressBookManager : public MPBackgroundTask
{
public:
    static inline const QString PrintersAddressBookMapKey = QStringLiteral("PrintersAddressBookMapKey");

    using Completion = KRAddressBook::Completion;

    KRPrintersAddressBookManager();
    ~KRPrintersAddressBookManager() override;
    KRPrintersAddressBookManager(const KRPrintersAddressBookManager &) = delete;
    KRPrintersAddressBookManager &operator=(const KRPrintersAddressBookManager &) = delete;

    bool printerAddedToAddressBook(const GBPrinter::Ptr &printer);
    // Replaces the printer's contact by a new one. The completion runs exactly once, with the
    // error or null; the error is also returned when known at once.
    platform::ErrorPtr addPrinterToAddressBook(const GBPrinter::Ptr &printer, Completion completion);
    platform::ErrorPtr removePrinterFromAddressBook(const GBPrinter::Ptr &printer, Completion completion);

    // The process's map (identifier -> record ID).
    QVariantMap printersAddressBookMap();
    // Writes the map to the user defaults and synchronises them.
    void synchAddressBookMap();
    // Null when there are no contacts to use.
    std::shared_ptr<KRAddressBook> addressBook();
    // A new unsaved contact named after the printer with its address; null without an address.
    std::shared_ptr<KRAddressBookRecord> addressBookRecordForPrinter(const GBPrinter::Ptr &printer);
    void validatePrintersAddressBookMap();

    void backgroundTaskWillEnterForeground() override;
    MPBackgroundTaskDelegate *backgroundTaskDelegate() const override { return m_backgroundTaskDelegate; }
    void setBackgroundTaskDelegate(MPBackgroundTaskDelegate *delegate) override { m_backgroundTaskDelegate = delegate; }

    // The next use reads the stored map again, as a new process would.
    static void forgetLoadedMap();

private:
    std::shared_ptr<KRAddressBook> m_addressBook;
    bool m_addressBookMade = false;
    MPBackgroundTaskDelegate *m_backgroundTaskDelegate = nullptr;
};
