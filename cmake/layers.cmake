# tolvane_layer_check(<test> ROOT <folder> ORDER "<low> ... <high>" [NAMED]): a test that fails
# when a file under ROOT includes a header from a layer above its own or from a folder beside it
# (check_layers.cmake says how ORDER is read).
function(tolvane_layer_check test)
  cmake_parse_arguments(PARSE_ARGV 1 arg "NAMED" "ROOT;ORDER" "")
  add_test(NAME ${test}
    COMMAND ${CMAKE_COMMAND} -DROOT=${arg_ROOT} "-DORDER=${arg_ORDER}" -DNAMED=${arg_NAMED}
            -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/check_layers.cmake)
endfunction()

# tolvane_link_check(<level> ...): stops the configuration when a target links one of its own
# level or of a level above it. Levels go from the lowest up; each is one argument naming its
# targets ("page_check page_seal"). Call it once every target named has all its links.
function(tolvane_link_check)
  set(above "")
  set(levels ${ARGN})
  list(REVERSE levels)
  foreach(level IN LISTS levels)
    string(REPLACE " " ";" targets "${level}")
    list(APPEND above ${targets})
    foreach(target IN LISTS targets)
      get_target_property(links ${target} LINK_LIBRARIES)
      foreach(link IN LISTS links)
        if(link IN_LIST above)
          message(FATAL_ERROR "${target} links ${link}, which is not below it")
        endif()
      endforeach()
    endforeach()
  endforeach()
endfunction()

# The include check itself is tried on a small tree with one include that goes upwards.
add_test(NAME layer_check_finds_an_upward_include
  COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_CURRENT_LIST_DIR}/layers_fixture "-DORDER=low high"
          -P ${CMAKE_CURRENT_LIST_DIR}/check_layers.cmake)
set_tests_properties(layer_check_finds_an_upward_include PROPERTIES
  PASS_REGULAR_EXPRESSION "low/low.h includes high/high.h, from high, which is not below low")
