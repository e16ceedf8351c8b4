# Compiles every file of a folder into a target as a named resource: the
# resource's name is the file name without its extension (data/resources/
# GNREServicos.ini becomes "GNREServicos"). Read them with
# FindEmbeddedResource (dfe/embedded_resources.h). Adding a file to the folder
# is enough; no list needs editing.
set(_quenlo_embed_script ${CMAKE_CURRENT_LIST_DIR}/GenerateResources.cmake)

function(quenlo_embed_resources target folder)
  file(GLOB _files CONFIGURE_DEPENDS "${folder}/*")
  list(SORT _files)
  set(_out ${PROJECT_BINARY_DIR}/generated/dfe/embedded_resources_data.cpp)
  string(REPLACE ";" "|" _joined "${_files}")
  add_custom_command(
    OUTPUT ${_out}
    COMMAND ${CMAKE_COMMAND} "-DOUT=${_out}" "-DFILES=${_joined}" -P ${_quenlo_embed_script}
    DEPENDS ${_files} ${_quenlo_embed_script}
    COMMENT "Embedding resources of ${folder}"
    VERBATIM)
  target_sources(${target} PRIVATE ${_out})
endfunction()
