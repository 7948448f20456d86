# cmake -DWORK_DIR=<folder> -P tst_ZnFloorWall.cmake: the configure check
# refuses every include line that would pass the editor's walls, in either
# form, and lets the ordinary ones through.
include(${CMAKE_CURRENT_LIST_DIR}/ZnFloorWall.cmake)

set(cases
  "refused|#include <Scenoral/timeline/ZnCGUi.h>"
  "refused|#include \"Scenoral/timeline/ZnCGUi.h\""
  "refused|  #  include<Scenoral/core/ZnConfig.h>"
  "refused|#include \"../timeline/ZnCGUi.h\""
  "refused|#include <../timeline/ZnCGUi.h>"
  "refused|#include <core/../timeline/ZnCGUi.h>"
  "refused|#include \"canvas/../timeline/ZnCGUi.h\""
  "allowed|#include \"timeline/ZnCGUi.h\""
  "allowed|#include \"ZnCGUi.h\""
  "allowed|#include <ZnCG/ZnCG.h>"
  "allowed|#include <platform/AppDir.h>"
  "allowed|#include <QObject>"
  "allowed|// #include <Scenoral/timeline/ZnCGUi.h>"
  "allowed|#include \"core/CGInfo.h\"")

file(MAKE_DIRECTORY ${WORK_DIR})
set(wrong)
foreach(case IN LISTS cases)
  string(FIND "${case}" "|" bar)
  string(SUBSTRING "${case}" 0 ${bar} expected)
  math(EXPR start "${bar} + 1")
  string(SUBSTRING "${case}" ${start} -1 line)
  file(WRITE ${WORK_DIR}/probe.cpp "int before;\n${line}\nint after;\n")
  zn_floor_include_escapes(escapes ${WORK_DIR}/probe.cpp)
  set(got allowed)
  if(escapes)
    set(got refused)
  endif()
  if(NOT got STREQUAL expected)
    string(APPEND wrong "\n  ${line}: ${got}, should be ${expected}")
  endif()
endforeach()
if(wrong)
  message(FATAL_ERROR "include check:${wrong}")
endif()
message(STATUS "include check: every case as expected")
