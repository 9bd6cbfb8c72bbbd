# The social network's graph answers: the graph client's reading of an answer and the photo
# source's records (built in from their sources).
set(social_fuzz_source ${CMAKE_SOURCE_DIR}/Sources/Controllers/ContentSources/Cloud/Facebook)
orvio_add_fuzzer(social_graph_json_fuzzer
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/SocialGraphJSONFuzzer.cpp ${social_fuzz_source}/KRFacebookMetadata.cpp
  LIBS foundation platform Qt6::Core Qt6::Gui Qt6::Network
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/social_graph_json)
target_include_directories(social_graph_json_fuzzer PRIVATE ${social_fuzz_source} ${CMAKE_SOURCE_DIR})
