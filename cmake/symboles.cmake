# cmake -DBIBLIOTHEQUE=lib.so "-DATTENDUS=a;b;c" [-DINDEFINIS=x;y] -P symboles.cmake
# Checks a shared library's dynamic symbol table: exactly the names ATTENDUS defined, and each of
# INDEFINIS left undefined (bound at load time from another object).
execute_process(COMMAND nm -D --defined-only --format=posix ${BIBLIOTHEQUE}
    OUTPUT_VARIABLE sortie RESULT_VARIABLE code)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "nm failed on ${BIBLIOTHEQUE}")
endif()
string(REGEX MATCHALL "(^|\n)[^ \n]+" lignes "${sortie}")
set(definis "")
foreach(l IN LISTS lignes)
    string(STRIP "${l}" nom)
    # Names the toolchain (and, in a sanitizer build, the sanitizers) add are not the library's.
    if(NOT nom MATCHES "^(_init|_fini|_edata|_end|__bss_start|__odr_asan\..*|__asan_.*|__ubsan_.*)$")
        list(APPEND definis ${nom})
    endif()
endforeach()
set(attendus ${ATTENDUS})
list(SORT definis)
list(SORT attendus)
if(NOT definis STREQUAL attendus)
    message(FATAL_ERROR "exported: ${definis}\nexpected: ${attendus}")
endif()
execute_process(COMMAND nm -D --undefined-only --format=posix ${BIBLIOTHEQUE} OUTPUT_VARIABLE indefinis)
foreach(nom IN LISTS INDEFINIS)
    if(NOT indefinis MATCHES "(^|\n)${nom} ")
        message(FATAL_ERROR "${nom} is not left undefined:\n${indefinis}")
    endif()
endforeach()
