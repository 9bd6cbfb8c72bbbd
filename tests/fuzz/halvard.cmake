# The image-enhancement engine's entry points; its plain C++ core is built in, without Qt.
if(TARGET documents)
  file(GLOB halvard_engine_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/documents/ImageEnhancement/Engine/*.cpp)
  orvio_add_fuzzer(HalvardFuzzer
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/HalvardFuzzer.cpp ${halvard_engine_sources}
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/halvard)
  target_include_directories(HalvardFuzzer PRIVATE ${CMAKE_SOURCE_DIR})
endif()
