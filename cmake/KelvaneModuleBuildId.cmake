# A module's interface build id: what the program and a module both compile in and compare
# when the module is loaded (platform/module/ModuleEntry.h), so a module whose interface
# differs in any way from the program's is refused, with no number to keep by hand.
#   kelvane_module_build_id(TARGET DEFINITION HEADERS header...)
# The id is made at configure time from the interface headers (paths from the project
# root), every project header they include, directly or not, and the compiler that lays
# the types out; TARGET (an INTERFACE library) hands it to both sides as the compile
# definition DEFINITION, a 32-bit hexadecimal constant. Editing any of those headers
# configures the build again, so the id follows the headers.

function(_kelvane_header_closure out)
  set(_pending ${ARGN})
  set(_seen "")
  while(_pending)
    list(POP_FRONT _pending _header)
    if(_header IN_LIST _seen OR NOT EXISTS "${PROJECT_SOURCE_DIR}/${_header}")
      continue()
    endif()
    list(APPEND _seen ${_header})
    file(STRINGS "${PROJECT_SOURCE_DIR}/${_header}" _includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(_line IN LISTS _includes)
      if(_line MATCHES "\"([^\"]+)\"")
        list(APPEND _pending ${CMAKE_MATCH_1})
      endif()
    endforeach()
  endwhile()
  list(SORT _seen)
  set(${out} ${_seen} PARENT_SCOPE)
endfunction()

function(kelvane_module_build_id target definition)
  cmake_parse_arguments(B "" "" "HEADERS" ${ARGN})
  _kelvane_header_closure(_headers ${B_HEADERS})
  set(_text "${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION} C++${CMAKE_CXX_STANDARD} ${CMAKE_CXX_FLAGS}\n")
  foreach(_header IN LISTS _headers)
    file(READ "${PROJECT_SOURCE_DIR}/${_header}" _content)
    string(APPEND _text "--- ${_header}\n${_content}")
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                 "${PROJECT_SOURCE_DIR}/${_header}")
  endforeach()
  string(SHA256 _hash "${_text}")
  string(SUBSTRING "${_hash}" 0 8 _id)
  target_compile_definitions(${target} INTERFACE ${definition}=0x${_id}u)
  set_property(TARGET ${target} PROPERTY KELVANE_BUILD_ID 0x${_id})
  set_property(TARGET ${target} PROPERTY KELVANE_BUILD_ID_HEADERS ${_headers})
endfunction()
