# The note store's Thrift answers (the platform's client) and the notes' markup (built in from
# its source).
set(note_fuzz_source ${CMAKE_SOURCE_DIR}/Sources/Controllers/ContentSources/Cloud/Evernote)
orvio_add_fuzzer(thrift_note_store_fuzzer
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ThriftNoteStoreFuzzer.cpp ${note_fuzz_source}/MPEvernoteXMLNote.cpp
  LIBS platform Qt6::Core Qt6::Network LibXml2::LibXml2
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/thrift_note_store)
target_include_directories(thrift_note_store_fuzzer PRIVATE ${note_fuzz_source} ${CMAKE_SOURCE_DIR})
