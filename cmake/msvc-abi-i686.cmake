# Cross build for 32-bit Windows in the C++ ABI of Microsoft's compiler: clang's
# i686-pc-windows-msvc target and lld-link, with mingw-w64's C headers and import libraries in
# place of a Microsoft SDK, against the C runtime DLL (msvcrt.dll) only. Test programs run under
# wine.
#
# No C++ runtime for this target is at hand. Programs of this build use only the header-only
# parts of the C++ library (taken from mingw-w64's GCC) and the few pieces a Microsoft toolchain
# would supply (program and library entry, operator new and delete, the stack probe) come from
# msvc_abi/runtime.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET i686-pc-windows-msvc)
set(CMAKE_CXX_COMPILER_TARGET i686-pc-windows-msvc)
find_program(ORMA_LLVM_AR NAMES llvm-ar llvm-ar-14 REQUIRED)
find_program(ORMA_LLVM_RANLIB NAMES llvm-ranlib llvm-ranlib-14 REQUIRED)
set(CMAKE_AR "${ORMA_LLVM_AR}")
set(CMAKE_RANLIB "${ORMA_LLVM_RANLIB}")
set(CMAKE_RC_COMPILER llvm-rc)
set(CMAKE_MT llvm-mt)

# Nothing here can link a program before msvc_abi/runtime exists; the compiler checks compile only.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(ORMA_MINGW_ROOT /usr/i686-w64-mingw32 CACHE PATH "mingw-w64's import libraries")
set(ORMA_MINGW_HEADERS /usr/share/mingw-w64/include CACHE PATH "mingw-w64's C headers")
# The header-only parts of the C++ library: <cstdint>, <cstring>, <new>, <limits>, <type_traits>,
# and unique_ptr. The rest (threads, shared pointers, streams) does not compile for this target or
# needs a C++ runtime, and is not used.
file(GLOB _orma_gcc_cxx LIST_DIRECTORIES true /usr/lib/gcc/i686-w64-mingw32/*-posix/include/c++)
list(GET _orma_gcc_cxx 0 _orma_gcc_cxx)
set(ORMA_CXX_HEADERS "${_orma_gcc_cxx}" CACHE PATH "header-only C++ library headers")

# -fgnuc-version: mingw-w64's headers need a GNU compiler; -D_X86_: winnt.h needs the
# architecture named.
set(_orma_common "-fgnuc-version=4.2.1 -D_X86_=1 -isystem ${ORMA_MINGW_HEADERS}")
set(CMAKE_C_FLAGS_INIT "${_orma_common}")
# msvc_abi/cxx_library holds the one header of the C++ library that needs standing in for
# (<memory>).
set(_orma_cxx_include "${CMAKE_CURRENT_LIST_DIR}/../msvc_abi/cxx_library")
set(CMAKE_CXX_FLAGS_INIT
    "-fno-exceptions -fno-rtti -isystem ${_orma_cxx_include} -isystem ${ORMA_CXX_HEADERS} -isystem ${ORMA_CXX_HEADERS}/i686-w64-mingw32 ${_orma_common}")

# The release form of the runtime flags (no _DEBUG, no debug runtime asked for), in every build type.
set(CMAKE_MSVC_RUNTIME_LIBRARY MultiThreadedDLL)

# Programs name their libraries themselves (msvc_abi/runtime); no default libraries, whatever an
# object asks for.
set(CMAKE_C_STANDARD_LIBRARIES "" CACHE STRING "" FORCE)
set(CMAKE_CXX_STANDARD_LIBRARIES "" CACHE STRING "" FORCE)

# What each image takes from these, as its link map (lld-link /map) shows: from libmsvcrt.a the
# import stubs of msvcrt.dll and a few small pieces of mingw-w64's own beside them (_vscprintf,
# found in msvcrt.dll at run time; the errno accessors; for the bridge and the programs the
# code-page queries), from libkernel32.a the stubs of kernel32.dll, and from libmingwex.a
# mingw-w64's C99 printf (__mingw_vsnprintf and its conversions of reals), which the bridge and
# the test programs format with through the snprintf and vsnprintf of mingw-w64's headers. The
# module takes nothing from libmingwex.a: SkString formats with msvcrt.dll's own _vsnprintf and
# _vscprintf.
set(ORMA_MSVC_C_RUNTIME
    "${ORMA_MINGW_ROOT}/lib/libmingwex.a"
    "${ORMA_MINGW_ROOT}/lib/libmsvcrt.a"
    "${ORMA_MINGW_ROOT}/lib/libkernel32.a"
    CACHE STRING "the C runtime and system import libraries" FORCE)

find_program(ORMA_WINE NAMES wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${ORMA_WINE}")
