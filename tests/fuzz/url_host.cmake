# Printer addresses, host names and URLs.
if(TARGET protocols)
  orvio_add_fuzzer(url_host_fuzzer
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/URLHostFuzzer.cpp
    LIBS protocols foundation platform Qt6::Core Qt6::Gui Qt6::Network
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/url_host)
endif()
