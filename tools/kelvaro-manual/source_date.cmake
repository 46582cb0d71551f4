# Keeps the file OUT holding the SOURCE_DATE_EPOCH of the build's environment (empty where it is
# unset), and writes it only when that changes, so that what depends on it is made again then only.
if(EXISTS "${OUT}")
  file(READ "${OUT}" kept)
  if(kept STREQUAL "$ENV{SOURCE_DATE_EPOCH}")
    return()
  endif()
endif()
file(WRITE "${OUT}" "$ENV{SOURCE_DATE_EPOCH}")
