# capstone, the disassembler, built static from Debian's source package, which
# scripts/setup.sh unpacks into third_party/capstone, with only the decoders
# of the machines whose code we show: ARM (and Thumb), RISC-V, MIPS and x86.
# Its own CMakeLists.txt builds it, as a subproject: the target `capstone`
# (its object library, include path third_party/capstone/include, so code
# includes <capstone/capstone.h>) puts its objects into whatever links it.
set(ZENTREL_CAPSTONE_DIR ${CMAKE_SOURCE_DIR}/third_party/capstone)
if(NOT EXISTS ${ZENTREL_CAPSTONE_DIR}/include/capstone/capstone.h)
  message(FATAL_ERROR "capstone's source is missing in ${ZENTREL_CAPSTONE_DIR}: "
                      "scripts/setup.sh fetches it (needs the Debian package dpkg-dev).")
endif()

# A function, so that its settings stay in capstone's scope.
function(zentrel_add_capstone)
  # capstone takes a PROJECT_VERSION already set as its own.
  set(PROJECT_VERSION "")
  set(BUILD_SHARED_LIBS OFF)
  # Its static library is left unbuilt (EXCLUDE_FROM_ALL): we link the objects.
  set(BUILD_STATIC_LIBS ON)
  set(CAPSTONE_BUILD_TESTS OFF)
  set(CAPSTONE_BUILD_CSTOOL OFF)
  set(CAPSTONE_BUILD_CSTEST OFF)
  set(CAPSTONE_INSTALL OFF)
  set(CAPSTONE_ARCHITECTURE_DEFAULT OFF)
  foreach(arch ARM RISCV MIPS X86)
    set(CAPSTONE_${arch}_SUPPORT ON)
  endforeach()
  # Its package description reads the target's processor; the toolchain
  # files of cross builds set it (cmake/mingw-i686.cmake).
  if(NOT CMAKE_SYSTEM_PROCESSOR)
    message(FATAL_ERROR "capstone needs CMAKE_SYSTEM_PROCESSOR set by the toolchain file.")
  endif()
  # Its notes of each decoder enabled, at every configure, are not ours.
  set(CMAKE_MESSAGE_LOG_LEVEL WARNING)
  add_subdirectory(${ZENTREL_CAPSTONE_DIR} ${CMAKE_BINARY_DIR}/capstone EXCLUDE_FROM_ALL)
endfunction()
zentrel_add_capstone()

set(ZENTREL_CAPSTONE_INCLUDE ${ZENTREL_CAPSTONE_DIR}/include)
# Third-party code: its own warnings are not ours to fix; consumers see its
# headers as system headers, so ours keep -Werror.
target_compile_options(capstone PRIVATE -w)
set_target_properties(capstone PROPERTIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${ZENTREL_CAPSTONE_INCLUDE})
