# URLs and documents handed to the application: the open-URL handler's routing, refusals and the
# welcome's waiting list, with the routes of the product behind it.
if(TARGET settingsapp)
  orvio_add_fuzzer(open_url_handler_fuzzer
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/OpenURLHandlerFuzzer.cpp
    LIBS settingsapp Qt6::Core Qt6::Network Qt6::Widgets
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/open_url_handler)
  target_include_directories(open_url_handler_fuzzer PRIVATE ${CMAKE_SOURCE_DIR})
endif()
