# The one compiler warning the build turns off, and only for the source files named where it comes.
#
# GCC 12, optimising, inlines `"text" + std::string` (libstdc++'s operator+ inserting the text in front)
# into a memcpy whose length it cannot bound, and then warns from inside libstdc++'s char_traits.h that
# the copy of 2^63 or more bytes may overlap (-Wrestrict, a known GCC 12 regression). No such copy can
# happen: the length is the text's. Mending our code would mean avoiding plain string concatenation, so
# the files where the false alarm comes are named beside their target (names relative to the calling
# folder), and only they compile without -Wrestrict.
function(kelvaro_gcc12_restrict_false_alarm)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    list(TRANSFORM ARGN PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS -Wno-restrict)
  endif()
endfunction()
