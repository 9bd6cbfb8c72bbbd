# The SDK's task executor reading the print-location service's answers (status, XML header,
# section parsers, the user's move) from a loopback stand-in.
if(TARGET enterprisesdk)
  orvio_add_fuzzer(sdk_executor_fuzzer
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/SDKExecutorFuzzer.cpp
    LIBS enterprisesdk foundation platform Qt6::Core Qt6::Network
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/sdk_executor)
endif()
