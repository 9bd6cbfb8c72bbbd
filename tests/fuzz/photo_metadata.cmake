# Photo metadata: the photo library's reading of a file's size and EXIF data.
if(TARGET platform_photos)
  orvio_add_fuzzer(photo_metadata_fuzzer
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/PhotoMetadataFuzzer.cpp
    LIBS platform_photos platform Qt6::Core Qt6::Gui
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/photo_metadata)
  target_include_directories(photo_metadata_fuzzer PRIVATE ${CMAKE_SOURCE_DIR})
endif()
