# The library's public headers. Included by the project, it defines
# a2m_check_public_headers(HEADERS), which fails the configuration when a
# public header includes a header of the program that is not public. Run by
# `cmake --install` (A2M_PUBLIC_HEADERS set), it installs each public header
# under <include>/abaqus2morvex/<folder>/, its includes of the program's
# headers ("record/X.hpp") turned into <abaqus2morvex/record/X.hpp>.

# The program's headers that `content` includes: "folder/Name.hpp".
function(a2m_included_headers content out)
  string(REGEX MATCHALL "#[ \t]*include[ \t]+\"[A-Za-z_]+/[A-Za-z0-9_]+\\.hpp\"" lines "${content}")
  set(included)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE ".*\"([^\"]+)\".*" "\\1" header "${line}")
    list(APPEND included ${header})
  endforeach()
  set(${out} ${included} PARENT_SCOPE)
endfunction()

function(a2m_check_public_headers headers)
  foreach(header IN LISTS headers)
    file(READ ${CMAKE_CURRENT_SOURCE_DIR}/${header} content)
    a2m_included_headers("${content}" included)
    foreach(target IN LISTS included)
      if(NOT "src/${target}" IN_LIST headers)
        message(FATAL_ERROR "The public header ${header} includes ${target}, which is not public: "
                            "make it public in CMakeLists.txt (A2M_PUBLIC_HEADERS) or drop the include.")
      endif()
    endforeach()
  endforeach()
endfunction()

if(DEFINED A2M_STAGING_DIR)
  file(REMOVE_RECURSE ${A2M_STAGING_DIR})
  foreach(header IN LISTS A2M_PUBLIC_HEADERS)
    string(REGEX REPLACE "^src/" "" relative ${header})
    file(READ ${A2M_SOURCE_DIR}/${header} content)
    string(REGEX REPLACE "(#[ \t]*include[ \t]+)\"([A-Za-z_]+/[A-Za-z0-9_]+\\.hpp)\"" "\\1<abaqus2morvex/\\2>"
           content "${content}")
    file(WRITE ${A2M_STAGING_DIR}/abaqus2morvex/${relative} "${content}")
  endforeach()
  file(INSTALL ${A2M_STAGING_DIR}/abaqus2morvex DESTINATION ${CMAKE_INSTALL_PREFIX}/${A2M_INCLUDE_DESTINATION})
endif()
