# The SNMP status loaders (device information, the supplies table, the maker's supply objects)
# reading a loopback stand-in agent's answers.
if(TARGET protocols)
  orvio_add_fuzzer(snmp_status_fuzzer
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/SNMPStatusFuzzer.cpp
    LIBS protocols printcore foundation platform Qt6::Core Qt6::Network
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/snmp_status)
endif()
