# Editor files are included by their folder: an include through Scenoral/
# or with a ".." step, quoted or in angle brackets, could pass the walls
# between the editor's floors (a ".." step leaves a floor's root through its
# links), so none is allowed. Also run as a script by the wall's test.

# The include lines of the file that would pass the walls.
function(zn_floor_include_escapes out src)
  file(STRINGS ${src} escapes
       REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](Scenoral/|([^>\"]*/)?\\.\\./)")
  set(${out} "${escapes}" PARENT_SCOPE)
endfunction()

function(zn_check_floor_includes)
  foreach(src ${ARGN})
    zn_floor_include_escapes(escapes ${src})
    if(escapes)
      message(FATAL_ERROR "${src}: ${escapes}: include editor files by their folder (see Scenoral/README.md)")
    endif()
  endforeach()
endfunction()
