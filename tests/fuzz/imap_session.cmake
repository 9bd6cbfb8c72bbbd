# IMAP sessions: the mail kit's IMAP client reading a stand-in server's responses over loopback,
# from its line and literal reading to the commands' readers of the responses.
if(TARGET platform_mail)
  orvio_add_fuzzer(imap_session_fuzzer
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/IMAPSessionFuzzer.cpp
    LIBS platform_mail platform Qt6::Core Qt6::Network
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/imap_session)
  target_include_directories(imap_session_fuzzer PRIVATE ${CMAKE_SOURCE_DIR})
endif()
