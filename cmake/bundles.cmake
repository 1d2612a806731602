# Executables that start an engine find it beside themselves, as the application does, so each
# test or tool that runs a fake one sits in a bundle of its own under test-bundles/.
include(GoogleTest)

# tolvane_test_bundle(<target>): puts the executable at
# test-bundles/<target>/Contents/MacOS/<target>, so that the engine it starts is the one installed
# in that bundle's Contents/Helpers.
function(tolvane_test_bundle target)
  set(bundle ${CMAKE_BINARY_DIR}/test-bundles/${target})
  file(MAKE_DIRECTORY ${bundle}/Contents/MacOS ${bundle}/Contents/Helpers)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${bundle}/Contents/MacOS)
endfunction()

# tolvane_bundle_test(<target>): the executable in its bundle, registered as one test: the cases
# of one executable share that one engine place and must run one after another.
function(tolvane_bundle_test target)
  tolvane_test_bundle(${target})
  add_test(NAME ${target} COMMAND ${target})
endfunction()
