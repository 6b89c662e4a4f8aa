# Installs the build folder A2M_BUILD_DIR into a scratch prefix with
# `cmake --install`, then configures, builds and runs the consumer project
# against that prefix alone.
#   cmake -DA2M_BUILD_DIR=... -DA2M_CONSUMER_SOURCE=... -DA2M_SCRATCH=...
#         -DA2M_CXX_COMPILER=... -DA2M_BUILD_TYPE=... -DA2M_CXX_FLAGS=... -P run.cmake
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
foreach(installed include/abaqus2morvex/base/Platform.hpp include/abaqus2morvex/deck/Deck_Store.hpp
        include/abaqus2morvex/text/Tool_chrpak.hpp)
  if(NOT EXISTS ${prefix}/${installed})
    message(FATAL_ERROR "cmake --install did not install ${installed}")
  endif()
endforeach()
# Every installed header, included by the consumer: one that includes a
# header the install left out fails to compile.
file(GLOB_RECURSE installed_headers RELATIVE ${prefix}/include/abaqus2morvex ${prefix}/include/abaqus2morvex/*.hpp)
set(every_header ${A2M_SCRATCH}/every_header.cpp)
file(WRITE ${every_header} "")
foreach(header ${installed_headers})
  file(APPEND ${every_header} "#include \"${header}\"\n")
endforeach()
run_step("configuring the consumer" ${CMAKE_COMMAND} -S ${A2M_CONSUMER_SOURCE} -B ${A2M_SCRATCH}/build
  -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DA2M_EVERY_HEADER=${every_header}
  -DCMAKE_CXX_COMPILER=${A2M_CXX_COMPILER} -DCMAKE_BUILD_TYPE=${A2M_BUILD_TYPE} "-DCMAKE_CXX_FLAGS=${A2M_CXX_FLAGS}")
run_step("building the consumer" ${CMAKE_COMMAND} --build ${A2M_SCRATCH}/build)
run_step("running the consumer" ${A2M_SCRATCH}/build/consumer)
