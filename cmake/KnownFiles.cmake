# quarvane_embed_known_files(target): builds the table of the known release's files into `target`.
# The table is a text file (format described in src/core/formats/KnownFiles.txt) named by the cache
# variable QUARVANE_KNOWN_FILES; it is checked and turned into formats/KnownFilesTable.inc at
# configure time, and editing it re-runs the configuration.
set(QUARVANE_KNOWN_FILES "${PROJECT_SOURCE_DIR}/src/core/formats/KnownFiles.txt" CACHE FILEPATH
    "Table of the known release's files: one 'PATH SIZE MD5' row per line")

function(quarvane_embed_known_files target)
  get_filename_component(table "${QUARVANE_KNOWN_FILES}" ABSOLUTE BASE_DIR "${PROJECT_SOURCE_DIR}")
  if(NOT EXISTS "${table}" OR IS_DIRECTORY "${table}")
    message(FATAL_ERROR "QUARVANE_KNOWN_FILES: no file ${table}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${table}")
  file(READ "${table}" content)
  string(REPLACE "\r" "" content "${content}")
  # Comment lines go first, so that only rows are split into a list below.
  string(REGEX REPLACE "(^|\n)[ \t]*#[^\n]*" "\\1" content "${content}")
  string(FIND "${content}" ";" semicolon)
  if(NOT semicolon EQUAL -1)
    message(FATAL_ERROR "${table}: a row holds ';', which no game file name has")
  endif()
  string(REPLACE "\n" ";" lines "${content}")

  set(rows "")
  set(count 0)
  set(number 0)
  set(previous "")
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    string(STRIP "${line}" line)
    if(line STREQUAL "")
      continue()
    endif()
    if(NOT line MATCHES "^([^ \t]+)[ \t]+([0-9]+)[ \t]+([0-9a-f]+)$")
      message(FATAL_ERROR "${table}:${number}: expected 'PATH SIZE MD5', got '${line}'")
    endif()
    set(path "${CMAKE_MATCH_1}")
    set(size "${CMAKE_MATCH_2}")
    set(md5 "${CMAKE_MATCH_3}")
    string(LENGTH "${md5}" md5_length)
    string(LENGTH "${size}" size_length)
    string(FIND "${path}" "\\" backslash)
    if(NOT md5_length EQUAL 32)
      message(FATAL_ERROR "${table}:${number}: the MD5 needs 32 lower-case hexadecimal digits")
    elseif(size_length GREATER 18)
      message(FATAL_ERROR "${table}:${number}: size ${size} is too large")
    elseif(path MATCHES "[a-z\"]" OR NOT backslash EQUAL -1)
      message(FATAL_ERROR "${table}:${number}: path '${path}' must be in capitals, without quotes or backslashes")
    elseif(NOT previous STREQUAL "" AND NOT previous STRLESS path)
      message(FATAL_ERROR
        "${table}:${number}: '${path}' is not after '${previous}': rows must be sorted by path, each once")
    endif()
    string(APPEND rows "    KnownFile{\"${path}\", ${size}, \"${md5}\"},\n")
    set(previous "${path}")
    math(EXPR count "${count} + 1")
  endforeach()

  set(generated "${CMAKE_CURRENT_BINARY_DIR}/generated")
  set(inc "${generated}/formats/KnownFilesTable.inc")
  file(WRITE "${inc}.new"
    "// Generated from ${table}; do not edit.\n"
    "constexpr std::array<KnownFile, ${count}> knownFileRows{{\n${rows}}};\n")
  # Rewritten only when it changes, so an unchanged table costs no rebuild.
  file(COPY_FILE "${inc}.new" "${inc}" ONLY_IF_DIFFERENT)
  target_include_directories(${target} PRIVATE "${generated}")
  message(STATUS "Known release table: ${count} rows from ${table}")
endfunction()
