# URLs and documents handed to the application: the open-URL handler's routing, refusals and the
# welcome's waiting list, with the routes of the product behind it.
if(TARGET settingsapp)
  orvio_add_fuzzer(open_url_handler_fuzzer
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/OpenURLHandlerFuzzer.cpp
    LIBS settingsapp Qt6::Core Qt6::Network Qt6::Widgets
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/open_url_handler)
  target_include_directories(open_url_handler_fuzzer PRIVATE ${CMAKE_SOURCE_DIR})
  # The longest fuzz target (about 20 s on two cores), and the fuzz targets are the last tests
  # defined: started early, not alone at the end of a fresh clone's run (see tests/test-costs.cmake).
  if(TEST open_url_handler_fuzzer)
    set_tests_properties(open_url_handler_fuzzer PROPERTIES COST 22)
  endif()
endif()
