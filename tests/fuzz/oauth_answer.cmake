# OAuth answers: the redirect listener's reading of the browser's request and the flow's reading
# of the token endpoint's answer, over loopback sockets; the OAuth 1 token answers of the notes
# service's session (over loopback) and of the cloud print sign-in (built in from its sources).
orvio_add_fuzzer(oauth_answer_fuzzer
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/OAuthAnswerFuzzer.cpp ${CMAKE_SOURCE_DIR}/Sources/cloudprint/MPOAuthToken.cpp
    ${CMAKE_SOURCE_DIR}/Sources/cloudprint/MPCryptographer.cpp
  LIBS foundation platform Qt6::Core Qt6::Network OpenSSL::Crypto
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/oauth_answer)
target_include_directories(oauth_answer_fuzzer PRIVATE ${CMAKE_SOURCE_DIR}/Sources/cloudprint ${CMAKE_SOURCE_DIR})
