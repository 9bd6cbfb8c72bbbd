# The IPP message decoder, linked from the protocols library (instrumented in fuzz builds).
if(TARGET protocols)
  orvio_add_fuzzer(ipp_decoder_fuzzer
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/IPPDecoderFuzzer.cpp
    LIBS protocols Qt6::Core
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/ipp)
endif()
