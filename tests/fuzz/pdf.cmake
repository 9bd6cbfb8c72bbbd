# PDF documents of the print path: opening and rasterising in bands.
if(TARGET documents AND TARGET raster)
  orvio_add_fuzzer(pdf_fuzzer
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/PDFFuzzer.cpp
    LIBS documents raster printcore foundation platform Qt6::Core Qt6::Gui PkgConfig::POPPLER
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/pdf)
endif()
