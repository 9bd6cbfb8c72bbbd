# IMAP responses: the mail client's response values and the content source's readers of FETCH
# data (envelopes, body structures), built in from their sources.
if(TARGET platform_mail)
  set(imap_fuzz_email ${CMAKE_SOURCE_DIR}/Sources/Controllers/ContentSources/Email)
  orvio_add_fuzzer(imap_response_fuzzer
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/IMAPResponseFuzzer.cpp ${imap_fuzz_email}/IMAPAdditions.cpp
      ${imap_fuzz_email}/KRIMAPBodyStructure.cpp ${imap_fuzz_email}/KRIMAPEnvelope.cpp ${imap_fuzz_email}/KRIMAPResponse.cpp
    LIBS platform_mail foundation platform Qt6::Core
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/imap_response)
  target_include_directories(imap_response_fuzzer PRIVATE ${imap_fuzz_email} ${CMAKE_SOURCE_DIR})
endif()
