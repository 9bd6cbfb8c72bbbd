# URLConnection's reading of a server's answer: status line, fields, challenges, packed bodies and
# the body by length, by chunks or up to the close, over loopback sockets.
orvio_add_fuzzer(http_exchange_fuzzer
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/HTTPExchangeFuzzer.cpp
  LIBS platform Qt6::Core Qt6::Network
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/http_exchange)
target_include_directories(http_exchange_fuzzer PRIVATE ${CMAKE_SOURCE_DIR})
