# Mail messages: the content source's header readers (built in from their sources) and the mail
# kit's MIME and transfer decoders.
if(TARGET platform_mail)
  set(mime_fuzz_email ${CMAKE_SOURCE_DIR}/Sources/Controllers/ContentSources/Email)
  orvio_add_fuzzer(mime_message_fuzzer
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/MIMEMessageFuzzer.cpp ${mime_fuzz_email}/EmailAdditions.cpp
      ${mime_fuzz_email}/EmailCharset.cpp ${mime_fuzz_email}/KRMIMEHeader.cpp ${mime_fuzz_email}/KRMIMEHeaders.cpp
      ${mime_fuzz_email}/KRMIMEHeadersParser.cpp
    LIBS platform_mail foundation platform Qt6::Core
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/mime_message)
  target_include_directories(mime_message_fuzzer PRIVATE ${mime_fuzz_email} ${CMAKE_SOURCE_DIR})
endif()
