# valgrind cannot run the AVX-512 path, so its constant-time check rests on
# the AVX2 path's: both are the same template over different registers. This
# makes sure the compiler kept it that way: the two functions' disassembly
# must have the same sequence of jumps, which valgrind has seen depend only on
# the block count for AVX2.
#
# When a compiler upgrade makes this fail, the two files were compiled into
# different loop shapes; that need not be a branch on a secret. Compare the
# two disassemblies (objdump -d --no-show-raw-insn on both object files, the
# jumps in order), and check that every conditional jump of the AVX-512BW
# function tests only a block count or a loop index, as the AVX2 function's
# do. Then bring the two back to one shape (the same unroll pragmas and
# options for both files) rather than loosening this comparison, and run the
# constant-time check again for AVX2 under valgrind.
#
# cmake -DOBJDUMP=... -DOBJECTS=a.o|b.o|... -P SameBranches.cmake

string(REPLACE "|" ";" objects "${OBJECTS}")

function(jumps_of name out)
    foreach(object IN LISTS objects)
        if(object MATCHES "/${name}\\.cpp\\.o(bj)?$")
            set(file "${object}")
        endif()
    endforeach()
    if(NOT file)
        message(FATAL_ERROR "no object file for ${name} among ${objects}")
    endif()
    execute_process(COMMAND "${OBJDUMP}" -d --no-show-raw-insn "${file}"
                    OUTPUT_VARIABLE text RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "${OBJDUMP} failed on ${file}")
    endif()
    string(REGEX MATCHALL "[\t ]j[a-z]+[\t ]" found "${text}")
    string(REPLACE "\t" "" found "${found}")
    string(REPLACE " " "" found "${found}")
    set(${out} "${found}" PARENT_SCOPE)
endfunction()

jumps_of(IDEABlocksAVX2 avx2)
jumps_of(IDEABlocksAVX512 avx512)
message(STATUS "AVX2 jumps:      ${avx2}")
message(STATUS "AVX-512BW jumps: ${avx512}")
list(LENGTH avx2 count)
if(count EQUAL 0 OR NOT avx2 STREQUAL avx512)
    message(FATAL_ERROR "The AVX-512BW path's jumps differ from the AVX2 path's")
endif()
