# The SNMP message decoder and BER primitives, linked from the protocols library.
if(TARGET protocols)
  orvio_add_fuzzer(snmp_ber_fuzzer
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/SNMPBERFuzzer.cpp
    LIBS protocols Qt6::Core
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/snmp_ber)
endif()
