# The XML management data: the XML parser, the coder and every record class and loader.
if(TARGET protocols)
  orvio_add_fuzzer(ndx_xml_fuzzer
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/NDXXMLFuzzer.cpp
    LIBS protocols foundation platform Qt6::Core Qt6::Gui
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/ndx_xml)
endif()
