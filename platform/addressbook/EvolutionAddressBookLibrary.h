#pragma once

// The address book service's client library, as a table of the functions the platform layer
// calls. The library, and the thirty-odd libraries it brings, live in a module of their own
// (libplatform_addressbook.so) that the first connection loads: programs start without them.
// Its headers still declare functions with a type GLib has deprecated.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <libebook/libebook.h>
#pragma GCC diagnostic pop

namespace platform {

struct EvolutionAddressBookLibrary
{
    decltype(&e_source_registry_new_sync) sourceRegistryNewSync;
    decltype(&e_source_registry_ref_builtin_address_book) sourceRegistryRefBuiltinAddressBook;
    decltype(&e_book_client_connect_sync) bookClientConnectSync;
    decltype(&e_book_client_get_type) bookClientGetType;
    decltype(&e_book_client_error_quark) bookClientErrorQuark;
    decltype(&e_book_client_add_contact_sync) bookClientAddContactSync;
    decltype(&e_book_client_remove_contact_by_uid_sync) bookClientRemoveContactByUidSync;
    decltype(&e_book_client_get_contact_sync) bookClientGetContactSync;
    decltype(&e_client_error_quark) clientErrorQuark;
    decltype(&e_contact_new_from_vcard) contactNewFromVcard;
    decltype(&e_vcard_get_type) vcardGetType;
    decltype(&e_vcard_to_string) vcardToString;
};

} // namespace platform

// The module's entry point: the table, filled in by the module.
#define ORVIO_EVOLUTION_ADDRESS_BOOK_ENTRY "orvio_evolution_address_book_library"
using OrvioEvolutionAddressBookEntry = const platform::EvolutionAddressBookLibrary *(*)();
