# Installs the build folder A2M_BUILD_DIR into a scratch prefix with
# `cmake --install`, then configures, builds and runs the consumer project
# against that prefix alone.
#   cmake -DA2M_BUILD_DIR=... -DA2M_CONSUMER_SOURCE=... -DA2M_SCRATCH=...
#         -DA2M_EXAMPLE_DECK=... -DA2M_CXX_COMPILER=... -DA2M_BUILD_TYPE=... -DA2M_CXX_FLAGS=... -P run.cmake
cmake_minimum_required(VERSION 3.25)

function(run_step what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${output}")
  endif()
endfunction()

set(prefix ${A2M_SCRATCH}/prefix)
file(REMOVE_RECURSE ${A2M_SCRATCH})
run_step("cmake --install" ${CMAKE_COMMAND} --install ${A2M_BUILD_DIR} --prefix ${prefix})
# The public headers only: the text family, the record layer, the entry that
# runs a conversion and the base headers they include; nothing internal.
foreach(installed text/Tool_chrpak.hpp text/Tool_chrpak_s_to_i4.hpp record/Record_Fields.hpp
        record/Replacement_File.hpp cli/Converter_Run.hpp base/Platform.hpp)
  if(NOT EXISTS ${prefix}/include/abaqus2morvex/${installed})
    message(FATAL_ERROR "cmake --install did not install ${installed}")
  endif()
endforeach()
file(GLOB_RECURSE every_installed RELATIVE ${prefix}/include/abaqus2morvex ${prefix}/include/abaqus2morvex/*)
foreach(installed ${every_installed})
  if(NOT installed MATCHES "^(text|record)/[A-Za-z0-9_]+\\.hpp$"
     AND NOT installed MATCHES "^(cli/Converter_Run|base/Platform|base/Source_Place)\\.hpp$")
    message(FATAL_ERROR "cmake --install installed the internal header ${installed}")
  endif()
endforeach()
# Every installed header, included by the consumer: one that includes a
# header the install left out fails to compile.
file(GLOB_RECURSE installed_headers RELATIVE ${prefix}/include/abaqus2morvex ${prefix}/include/abaqus2morvex/*.hpp)
set(every_header ${A2M_SCRATCH}/every_header.cpp)
file(WRITE ${every_header} "")
foreach(header ${installed_headers})
  file(APPEND ${every_header} "#include <abaqus2morvex/${header}>\n")
endforeach()
run_step("configuring the consumer" ${CMAKE_COMMAND} -S ${A2M_CONSUMER_SOURCE} -B ${A2M_SCRATCH}/build
  -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DA2M_EVERY_HEADER=${every_header}
  -DCMAKE_CXX_COMPILER=${A2M_CXX_COMPILER} -DCMAKE_BUILD_TYPE=${A2M_BUILD_TYPE} "-DCMAKE_CXX_FLAGS=${A2M_CXX_FLAGS}")
run_step("building the consumer" ${CMAKE_COMMAND} --build ${A2M_SCRATCH}/build)
run_step("running the consumer" ${A2M_SCRATCH}/build/consumer ${A2M_EXAMPLE_DECK} ${A2M_SCRATCH}/out)
