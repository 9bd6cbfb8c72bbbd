# Saving a web page: the page walk's reports, the page builder and the style-sheet rewriter.
if(TARGET documents)
  orvio_add_fuzzer(saved_page_fuzzer
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/SavedPageFuzzer.cpp
    LIBS documents foundation platform Qt6::Core Qt6::Gui Qt6::Network
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/saved_page)
endif()
