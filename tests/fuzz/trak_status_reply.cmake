# What a printer answers on its channel while a job prints, read by every family of the kit.
if(TARGET trak)
  orvio_add_fuzzer(trak_status_reply_fuzzer
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/TrakStatusReplyFuzzer.cpp
    LIBS trak
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/trak_status_reply)
endif()
