# Static linking where Debian ships the archive: every shared library a program links is one more
# for the dynamic loader to find, map and bind at each start, and the reader starts once a file.
find_package(PkgConfig REQUIRED)

# static_pkg_target(NAME MODULE...): an interface target NAME for the pkg-config modules, linked
# from their static archives (the libraries they need in turn included) wherever the system has
# one, and from the shared library where it has none.
function(static_pkg_target name)
  pkg_check_modules(${name}_PKG REQUIRED ${ARGN})
  set(libraries)
  foreach(library IN LISTS ${name}_PKG_STATIC_LIBRARIES)
    # The C library's own parts stay shared, with the C library.
    if(library MATCHES "^(c|m|dl|rt|pthread)$")
      list(APPEND libraries ${library})
      continue()
    endif()
    # find_library caches its answer under the variable's name: one variable per library.
    find_library(STATIC_ARCHIVE_${library} NAMES lib${library}.a HINTS ${${name}_PKG_STATIC_LIBRARY_DIRS})
    if(STATIC_ARCHIVE_${library})
      list(APPEND libraries ${STATIC_ARCHIVE_${library}})
    else()
      list(APPEND libraries ${library})
    endif()
  endforeach()
  add_library(${name} INTERFACE)
  target_include_directories(${name} SYSTEM INTERFACE ${${name}_PKG_STATIC_INCLUDE_DIRS})
  target_compile_options(${name} INTERFACE ${${name}_PKG_STATIC_CFLAGS_OTHER})
  target_link_options(${name} INTERFACE ${${name}_PKG_STATIC_LDFLAGS_OTHER})
  # Archives that need each other in a circle are searched as one group.
  target_link_libraries(${name} INTERFACE "$<LINK_GROUP:RESCAN,${libraries}>")
endfunction()
