if(TARGET trak)
  orvio_add_fuzzer(trak_device_id_fuzzer
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/TrakDeviceIDFuzzer.cpp
    LIBS trak
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/trak_device_id_fuzzer)
endif()
