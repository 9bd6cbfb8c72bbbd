# DNS-SD TXT records and the device IDs in them, up to the print context chosen from them.
if(TARGET raster)
  orvio_add_fuzzer(txt_record_fuzzer
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/TXTRecordFuzzer.cpp
    LIBS raster protocols printcore trak foundation platform Qt6::Core Qt6::Gui
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/txt_record)
endif()
