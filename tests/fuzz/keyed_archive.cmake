# Keyed archives read from disk, with every archived class of the print path registered.
if(TARGET raster)
  orvio_add_fuzzer(keyed_archive_fuzzer
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/KeyedArchiveFuzzer.cpp
    LIBS raster protocols printcore foundation platform Qt6::Core Qt6::Gui
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/keyed_archive)
endif()
