# kolvane_cipher_emulated: the cipher core built a second time with the
# AVX-512BW path's file against SIMDe's portable AVX-512 intrinsics
# (EmulatedAVX512BW.h), for the path tests and the fuzz target on a processor
# without AVX-512BW. It proves the path's bytes, not its speed, its constant
# time or its stack depth. Sets KOLVANE_CIPHER_EMULATED when it is built.
set(KOLVANE_CIPHER_EMULATED OFF)
find_path(SIMDE_INCLUDE_DIR simde/x86/avx512.h)
if(KOLVANE_X86_SIMD AND SIMDE_INCLUDE_DIR)
    kolvane_cipher_library(kolvane_cipher_emulated AVX512BW_OPTIONS
        -include ${CMAKE_CURRENT_LIST_DIR}/EmulatedAVX512BW.h
        # SIMDe passes 64-byte vectors by value, which the compilers note for
        # the ABI.
        -Wno-psabi
        # Its lanes of signed words wrap, as the instructions' do; without this
        # the sanitized build would call that undefined.
        -fwrapv)
    target_include_directories(kolvane_cipher_emulated PRIVATE ${SIMDE_INCLUDE_DIR})
    target_compile_definitions(kolvane_cipher_emulated PUBLIC KOLVANE_AVX512BW_EMULATED)
    set(KOLVANE_CIPHER_EMULATED ON)
elseif(KOLVANE_X86_SIMD)
    message(WARNING "simde/x86/avx512.h not found (libsimde-dev): the AVX-512BW path is "
                    "tested only on a processor that has it")
endif()
