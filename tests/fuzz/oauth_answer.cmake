# OAuth answers: the redirect listener's reading of the browser's request and the flow's reading
# of the token endpoint's answer, over loopback sockets.
orvio_add_fuzzer(oauth_answer_fuzzer
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/OAuthAnswerFuzzer.cpp
  LIBS platform Qt6::Core Qt6::Network
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/oauth_answer)
target_include_directories(oauth_answer_fuzzer PRIVATE ${CMAKE_SOURCE_DIR})
