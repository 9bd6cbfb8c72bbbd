# The print-location service's XML answers: the SDK's parse helper and its section parsers.
if(TARGET enterprisesdk)
  orvio_add_fuzzer(print_location_xml_fuzzer
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/PrintLocationXMLFuzzer.cpp
    LIBS enterprisesdk foundation platform Qt6::Core
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/print_location_xml)
endif()
