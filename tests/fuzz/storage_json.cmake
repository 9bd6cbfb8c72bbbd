# Cloud storage answers: the item and change records of each service (built in from their
# sources; Box's event stream with its request) and the REST client's reading of error bodies.
set(storage_fuzz_source ${CMAKE_SOURCE_DIR}/Sources/Controllers/ContentSources/Cloud)
orvio_add_fuzzer(storage_json_fuzzer
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/StorageJSONFuzzer.cpp ${storage_fuzz_source}/Dropbox/DropboxMetadata.cpp
    ${storage_fuzz_source}/Dropbox/DropboxEvent.cpp ${storage_fuzz_source}/Dropbox/DropboxAccountInfo.cpp
    ${storage_fuzz_source}/GoogleDoc/GoogleDriveCloudEvent.cpp ${storage_fuzz_source}/GoogleDoc/KRGoogleDocsMetadata.cpp
    ${storage_fuzz_source}/SkyDrive/KRSkyDriveMetadata.cpp ${storage_fuzz_source}/Box/BoxAPIClient.cpp
    ${storage_fuzz_source}/Box/KRBoxEventsResourceManager.cpp ${storage_fuzz_source}/Box/KRBoxFolderMetadata.cpp
  LIBS foundation platform Qt6::Core Qt6::Gui Qt6::Network
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/storage_json)
target_include_directories(storage_json_fuzzer PRIVATE ${storage_fuzz_source} ${CMAKE_SOURCE_DIR})
