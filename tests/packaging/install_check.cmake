# Installs the build BUILD into the fresh prefix WORK/prefix and checks the install manifest
# (BUILD/install_manifest.txt) names every file of the installed layout, each a file in the prefix,
# and nothing else (no manual in bin/, nothing outside the prefix); that the programs are executable
# and linked dynamically; and that the menu entry's Exec and Icon name what is installed.
# LIST: the installed layout, one path relative to the prefix a line (packaging/installed-files.txt).
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
set(prefix ${WORK}/prefix)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix}
                RESULT_VARIABLE failed OUTPUT_QUIET)
if(failed)
  message(FATAL_ERROR "cmake --install failed")
endif()
file(STRINGS ${BUILD}/install_manifest.txt manifest ENCODING UTF-8)

set(id hu.kelvaro.Kelvaro)
file(STRINGS ${LIST} expected REGEX "^[^#]" ENCODING UTF-8)
set(wrong)
foreach(file ${expected})
  if(NOT "${prefix}/${file}" IN_LIST manifest)
    list(APPEND wrong "not in the manifest: ${file}")
  elseif(NOT EXISTS "${prefix}/${file}" OR IS_DIRECTORY "${prefix}/${file}")
    list(APPEND wrong "not installed: ${file}")
  endif()
endforeach()
list(TRANSFORM expected PREPEND "${prefix}/" OUTPUT_VARIABLE layout)
foreach(file ${manifest})
  if(NOT "${file}" IN_LIST layout)
    list(APPEND wrong "installed, but no file of the layout: ${file}")
  endif()
endforeach()
foreach(program kelvaro kelvaro-dbf kelvaro-initdata)
  execute_process(COMMAND test -x ${prefix}/bin/${program} RESULT_VARIABLE not_executable)
  if(not_executable)
    list(APPEND wrong "not executable: bin/${program}")
  endif()
  # A package's program links the system's shared libraries (their packages are its dependencies).
  execute_process(COMMAND readelf --dynamic ${prefix}/bin/${program} OUTPUT_VARIABLE dynamic ERROR_QUIET)
  if(NOT dynamic MATCHES "\\(NEEDED\\)")
    list(APPEND wrong "not linked dynamically: bin/${program}")
  endif()
endforeach()

# The menu entry starts the installed program and shows the installed icon.
file(STRINGS ${prefix}/share/applications/${id}.desktop exec REGEX "^Exec=")
file(STRINGS ${prefix}/share/applications/${id}.desktop icon REGEX "^Icon=")
string(REGEX REPLACE "^Exec=([^ ]+).*" "\\1" exec "${exec}")
string(REGEX REPLACE "^Icon=" "" icon "${icon}")
if(NOT EXISTS ${prefix}/bin/${exec})
  list(APPEND wrong "the menu entry starts ${exec}, which is not in bin/")
endif()
if(NOT EXISTS ${prefix}/share/icons/hicolor/scalable/apps/${icon}.svg)
  list(APPEND wrong "the menu entry's icon ${icon} is not installed")
endif()

if(wrong)
  list(JOIN wrong "\n  " text)
  message(FATAL_ERROR "The installation is wrong:\n  ${text}")
endif()
