# Property lists (XML and binary) read from disk.
orvio_add_fuzzer(property_list_fuzzer
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/PropertyListFuzzer.cpp
  LIBS platform Qt6::Core Qt6::Gui
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/property_list)
