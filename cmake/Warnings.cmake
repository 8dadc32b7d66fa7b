# Flags every target of the project shares.
# Repeatable simulation results: no fast-math, no host-specific code, no fused multiply-add contraction.
add_compile_options(-Wall -Wextra -ffp-contract=off -fno-fast-math)

# quarvane_add_library(name folder [LINK ...]): a library from every source under a folder.
# Includes are written from src/ ("host/GameHost.h") or, for the core, from src/core ("formats/Bytes.h").
# With no sources yet the library is an interface library, so dependants can link it already.
function(quarvane_add_library name folder)
  cmake_parse_arguments(ARG "" "" "LINK;PUBLIC_INCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${folder}/*.cpp" "${folder}/*.c")
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src" "${PROJECT_SOURCE_DIR}/src/core")
    target_link_libraries(${name} PUBLIC ${ARG_LINK})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}/src" "${PROJECT_SOURCE_DIR}/src/core")
    target_link_libraries(${name} INTERFACE ${ARG_LINK})
  endif()
endfunction()
