# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into PREFIX and checks what a user gets: exactly the EXPECTED
# files, the 256 px icon, each program's --version and --help, and the desktop
# entry and AppStream metadata as their validators see them. Run by CTest.
function(fail what)
  message(FATAL_ERROR "${what}")
endfunction()

file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  OUTPUT_QUIET RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  fail("cmake --install failed (${rc})")
endif()

file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE ${PREFIX} ${PREFIX}/*)
set(expected ${EXPECTED})
list(SORT found)
list(SORT expected)
if(NOT found STREQUAL expected)
  fail("installed files:\n  ${found}\nexpected:\n  ${expected}")
endif()

foreach(file IN LISTS found)
  if(file MATCHES "256x256/apps/rfreg.png$")
    # Width and height sit at bytes 16 to 23 of a PNG, big-endian.
    file(READ ${PREFIX}/${file} size OFFSET 16 LIMIT 8 HEX)
    if(NOT size STREQUAL "0000010000000100")
      fail("${file} is not 256 x 256 pixels (header ${size})")
    endif()
  elseif(file MATCHES "\\.desktop$")
    set(validate desktop-file-validate)
  elseif(file MATCHES "\\.metainfo\\.xml$")
    set(validate appstreamcli validate --no-net)
  else()
    continue()
  endif()
  if(validate)
    list(GET validate 0 tool)
    find_program(tool_path ${tool})
    if(tool_path)
      execute_process(COMMAND ${validate} ${PREFIX}/${file} OUTPUT_VARIABLE out
        ERROR_VARIABLE out RESULT_VARIABLE rc)
      if(NOT rc EQUAL 0)
        fail("${tool} refuses ${file}:\n${out}")
      endif()
    endif()
    unset(tool_path CACHE)
    unset(validate)
  endif()
endforeach()

set(licence "Free software under the GNU General Public License, version 3 or later (GPL-3.0-or-later).")
foreach(program IN LISTS PROGRAMS)
  execute_process(COMMAND ${PREFIX}/${BINDIR}/${program} --version
    OUTPUT_VARIABLE out RESULT_VARIABLE rc)
  set(want "${program} ${VERSION}
Copyright (C) ${YEARS} the rfreg developers.
Licence: GPL-3.0-or-later, the GNU General Public License, version 3 or later.
You may share and change it under that licence; it comes with no warranty.
")
  if(NOT rc EQUAL 0 OR NOT out STREQUAL want)
    fail("${program} --version (exit ${rc}) printed:\n${out}\nexpected:\n${want}")
  endif()
  execute_process(COMMAND ${PREFIX}/${BINDIR}/${program} --help
    OUTPUT_VARIABLE out RESULT_VARIABLE rc)
  string(FIND "${out}" "${licence}" at)
  if(NOT rc EQUAL 0 OR at EQUAL -1)
    fail("${program} --help (exit ${rc}) does not name the licence:\n${out}")
  endif()
endforeach()
