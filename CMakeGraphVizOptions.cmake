# What `cmake --graphviz` draws: the project's own libraries and programs and their links, not
# its tests, benchmarks and fuzz targets nor the libraries of other projects.
set(GRAPHVIZ_EXTERNAL_LIBS FALSE)
set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)
set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)
set(GRAPHVIZ_IGNORE_TARGETS
  "_tests?$" "^fuzz_" "bench" "_test_main$" "^fake_engine$" "^screen_world$" "^page_tests$"
  "^shots$" "^page_shots$" "^end_to_end" "^reader_testing$" "_fixtures?$" "flood_engine$"
  "^engine_fake_reader$" "_attempts$" "^reader_noisy$" "^reader_refuse_" "^reader_unclosed$"
  "_timing$" "_reference$" "_resources_[0-9]+$")
