# Compiler settings shared by every target of the project.
add_compile_options(-Wall -Wextra -Wno-unused-parameter)

if(QUENLO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(QUENLO_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# Collects the sources of one source folder (recursively) into an existing
# library target. Folders add files freely; no list needs editing.
function(quenlo_collect_sources target dir)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS
       "${dir}/*.cpp" "${dir}/*.h")
  list(FILTER _srcs EXCLUDE REGEX "/fuzz/")
  target_sources(${target} PRIVATE ${_srcs})
endfunction()

# One static library per top folder. A folder without code yet becomes an
# interface library so the layers can still be linked in their order.
function(quenlo_layer_library name)
  cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  list(FILTER _srcs EXCLUDE REGEX "/fuzz/")
  if(_srcs)
    file(GLOB_RECURSE _hdrs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
    list(FILTER _hdrs EXCLUDE REGEX "/fuzz/")
    add_library(${name} STATIC ${_srcs} ${_hdrs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${name} PUBLIC ${ARG_LINK})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${name} INTERFACE ${ARG_LINK})
  endif()
endfunction()

if(QUENLO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QUENLO_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
