# POP3 sessions: the mail kit's POP3 client reading a stand-in server's answers over loopback.
if(TARGET platform_mail)
  orvio_add_fuzzer(pop3_session_fuzzer
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/POP3SessionFuzzer.cpp
    LIBS platform_mail platform Qt6::Core Qt6::Network
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/pop3_session)
  target_include_directories(pop3_session_fuzzer PRIVATE ${CMAKE_SOURCE_DIR})
endif()
