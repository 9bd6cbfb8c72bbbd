# The cloud print service's XML resources, built in from their sources (the service manager and
# the settings constraints stay out: they reach the print path and the network).
file(GLOB cloud_print_fuzz_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Sources/cloudprint/GBCloudPrint*.cpp)
list(FILTER cloud_print_fuzz_sources EXCLUDE REGEX "/GBCloudPrint(ServiceManager|SettingsConstrains)\\.cpp$")
orvio_add_fuzzer(cloud_print_xml_fuzzer
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/CloudPrintXMLFuzzer.cpp ${cloud_print_fuzz_sources}
  LIBS foundation platform Qt6::Core Qt6::Gui
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/cloud_print_xml)
target_include_directories(cloud_print_xml_fuzzer PRIVATE ${CMAKE_SOURCE_DIR}/Sources/cloudprint ${CMAKE_SOURCE_DIR})
