/*
 * Hands the address book functions to the platform layer through one exported entry point, so a
 * single symbol lookup reaches them all.
 */
#include "EvolutionAddressBookLibrary.h"

// C linkage keeps the name unmangled, so it matches the string in
// ORVIO_EVOLUTION_ADDRESS_BOOK_ENTRY.
extern "C" __attribute__((visibility("default"))) const platform::EvolutionAddressBookLibrary *
orvio_evolution_address_book_library()
{
    static const platform::EvolutionAddressBookLibrary library {
        .sourceRegistryNewSync = &e_source_registry_new_sync,
        .sourceRegistryRefBuiltinAddressBook = &e_source_registry_ref_builtin_address_book,
        .bookClientConnectSync = &e_book_client_connect_sync,
        .bookClientGetType = &e_book_client_get_type,
        .bookClientErrorQuark = &e_book_client_error_quark,
        .bookClientAddContactSync = &e_book_client_add_contact_sync,
        .bookClientRemoveContactByUidSync = &e_book_client_remove_contact_by_uid_sync,
        .bookClientGetContactSync = &e_book_client_get_contact_sync,
        .clientErrorQuark = &e_client_error_quark,
        .contactNewFromVcard = &e_contact_new_from_vcard,
        .vcardGetType = &e_vcard_get_type,
        .vcardToString = &e_vcard_to_string,
    };
    // The table is static: the pointer stays valid while the module is loaded.
    return &library;
}
