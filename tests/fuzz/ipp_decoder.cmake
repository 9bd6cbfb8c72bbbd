# The IPP message decoder; the codec and model are compiled into the target so that libFuzzer
# sees their coverage.
if(TARGET protocols)
  set(ipp_dir ${CMAKE_SOURCE_DIR}/Spoolcraft/PrintService/protocols)
  orvio_add_fuzzer(ipp_decoder_fuzzer
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/IPPDecoderFuzzer.cpp
      ${ipp_dir}/IPPValue.cpp ${ipp_dir}/IPPArchiver.cpp ${ipp_dir}/IPPUnarchiver.cpp ${ipp_dir}/IPPBytesReader.cpp
      ${ipp_dir}/IPPAttribute.cpp ${ipp_dir}/IPPAttributeGroup.cpp ${ipp_dir}/IPPMessage.cpp
    LIBS platform Qt6::Core
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/ipp)
endif()
