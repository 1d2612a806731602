# tolvane_layer_check(<test> ROOT <folder> ORDER "<low> ... <high>" [NAMED]): a test that fails
# when a file under ROOT includes a header from a layer above its own or from a folder beside it
# (check_layers.cmake says how ORDER is read).
function(tolvane_layer_check test)
  cmake_parse_arguments(PARSE_ARGV 1 arg "NAMED" "ROOT;ORDER" "")
  add_test(NAME ${test}
    COMMAND ${CMAKE_COMMAND} -DROOT=${arg_ROOT} "-DORDER=${arg_ORDER}" -DNAMED=${arg_NAMED}
            -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/check_layers.cmake)
endfunction()

# The check itself is tried on a small tree with one include that goes upwards.
add_test(NAME layer_check_finds_an_upward_include
  COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_CURRENT_LIST_DIR}/layers_fixture "-DORDER=low high"
          -P ${CMAKE_CURRENT_LIST_DIR}/check_layers.cmake)
set_tests_properties(layer_check_finds_an_upward_include PROPERTIES
  PASS_REGULAR_EXPRESSION "low/low.h includes high/high.h, from high, which is not below low")
