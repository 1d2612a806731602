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
# level or of a level above it, privately or through its interface. Levels go from the lowest
# up; each is one argument naming its targets ("page_check page_seal"). Call it once every
# target named has all its links.
function(tolvane_link_check)
  set(above "")
  set(faults "")
  set(levels ${ARGN})
  list(REVERSE levels)
  foreach(level IN LISTS levels)
    string(REPLACE " " ";" targets "${level}")
    list(APPEND above ${targets})
    foreach(target IN LISTS targets)
      set(links "")
      foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
        get_target_property(some ${target} ${property})
        if(some)
          list(APPEND links ${some})
        endif()
      endforeach()
      # A static library's private links reach its interface as $<LINK_ONLY:name>.
      list(TRANSFORM links REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1")
      list(REMOVE_DUPLICATES links)
      foreach(link IN LISTS links)
        if(link IN_LIST above)
          list(APPEND faults "${target} links ${link}, which is not below it")
        endif()
      endforeach()
    endforeach()
  endforeach()
  if(faults)
    list(JOIN faults "\n  " text)
    message(FATAL_ERROR "Links that go against the layers:\n  ${text}")
  endif()
endfunction()

# The include check itself is tried on a small tree with one include that goes upwards.
add_test(NAME layer_check_finds_an_upward_include
  COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_CURRENT_LIST_DIR}/layers_fixture "-DORDER=low high"
          -P ${CMAKE_CURRENT_LIST_DIR}/check_layers.cmake)
set_tests_properties(layer_check_finds_an_upward_include PROPERTIES
  PASS_REGULAR_EXPRESSION "low/low.h includes high/high.h, from high, which is not below low")

# And the link check on a small tree whose pages link another page.
add_test(NAME link_check_finds_a_page_that_links_a_page
  COMMAND ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR}/links_fixture
          -B ${CMAKE_BINARY_DIR}/links_fixture -G ${CMAKE_GENERATOR})
set_tests_properties(link_check_finds_a_page_that_links_a_page PROPERTIES
  PASS_REGULAR_EXPRESSION "page_b links page_a, which is not below it\n +page_c links page_a, which is not below it")
