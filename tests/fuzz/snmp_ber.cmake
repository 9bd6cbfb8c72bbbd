if(TARGET protocols)
  # The message layer is compiled into the target so that libFuzzer sees its coverage.
  set(snmp_dir ${CMAKE_SOURCE_DIR}/Spoolcraft/PrintService/protocols)
  orvio_add_fuzzer(snmp_ber_fuzzer
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/SNMPBERFuzzer.cpp
      ${snmp_dir}/GBSNMPDecoder.cpp ${snmp_dir}/GBSNMPEncoder.cpp ${snmp_dir}/GBSNMPVariable.cpp
      ${snmp_dir}/GBSNMPVariablesList.cpp ${snmp_dir}/GBSNMPPDU.cpp ${snmp_dir}/GBSNMPMessage.cpp
      ${snmp_dir}/GBSNMPResponce.cpp
    LIBS foundation Qt6::Core
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/snmp_ber)
  target_include_directories(snmp_ber_fuzzer PRIVATE ${snmp_dir})
endif()
