# Headers are included by their path from the project root ("nmea/CNmeaReader.h"), yet a
# target sees only the folders of the libraries it links: each library's include root, in
# the build tree, holds one symbolic link <root>/<folder> to its source folder and nothing
# else. So an include that the link graph does not allow fails to compile, and the layers
# of ARCHITECTURE.md are kept by the build, not by review.
#   kelvane_expose_headers(TARGET FOLDER)   FOLDER relative to the project root
# A folder with several libraries exposes its headers from the lowest of them; the others
# reach them through their link to it.
function(kelvane_expose_headers target folder)
  set(_root ${PROJECT_BINARY_DIR}/include-roots/${target})
  get_filename_component(_parent ${_root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${_parent})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${_root}/${folder} SYMBOLIC)
  set_property(TARGET ${target} APPEND PROPERTY KELVANE_EXPOSED_FOLDERS ${folder})
  get_target_property(_type ${target} TYPE)
  if(_type STREQUAL "EXECUTABLE")
    target_include_directories(${target} PRIVATE ${_root})
  elseif(_type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${_root})
  else()
    target_include_directories(${target} PUBLIC ${_root})
  endif()
endfunction()
