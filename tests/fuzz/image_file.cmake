# Photos of the print path: properties, decoding with the pixel limit, rasterising.
if(TARGET documents AND TARGET raster)
  orvio_add_fuzzer(image_file_fuzzer
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ImageFileFuzzer.cpp
    LIBS documents raster printcore foundation platform Qt6::Core Qt6::Gui
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/image_file)
endif()
