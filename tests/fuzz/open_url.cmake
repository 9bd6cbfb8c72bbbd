# URLs handed to the running application: the open-URL channel's reading of a request and the
# social network sign-in's reading of its return URL.
orvio_add_fuzzer(open_url_fuzzer
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/OpenURLFuzzer.cpp
  LIBS platform Qt6::Core Qt6::Network
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/open_url)
target_include_directories(open_url_fuzzer PRIVATE ${CMAKE_SOURCE_DIR})
