# Delay-loaded system DLLs. A DLL the window does not need (the sound stack's) is imported
# through an import library made by dlltool's --output-delaylib: the loader leaves it alone
# at start-up, and the first call into it (on the sound thread) loads it and binds every
# function of it through mingw-w64's __delayLoadHelper2.
#
# sandalby_delay_loaded(<target> <library> <dll> [<header define>]) makes the imported
# target <target> from the toolchain's import library lib<library>.a, at configure time.
#
# GNU ld drops a delay thunk that is only reached through its __imp_ pointer (a call
# declared dllimport), leaving that pointer null; so the library's __imp_ symbols are made
# local, and such a call fails to link instead of failing at run time. The callers declare
# the functions without dllimport: <header define> is the define that makes the system
# header do so (mmsystem.h: _WINMM_), given to every target that links <target>.
function(sandalby_delay_loaded target library dll)
  find_library(_import_library NAMES lib${library}.a REQUIRED NO_CACHE)
  set(dir ${CMAKE_BINARY_DIR}/delay_load)
  set(def ${dir}/${library}.def)
  set(out ${dir}/lib${library}_delayed.a)
  file(MAKE_DIRECTORY ${dir})
  execute_process(COMMAND ${CMAKE_NM} ${_import_library} OUTPUT_VARIABLE symbols
                  COMMAND_ERROR_IS_FATAL ANY)
  # Each function of the DLL has an "I __imp__name@bytes" symbol in its import library.
  string(REGEX MATCHALL "I __imp__[^\n]+" imports "${symbols}")
  list(TRANSFORM imports REPLACE "^I __imp__" "")
  list(REMOVE_DUPLICATES imports)
  list(JOIN imports "\n" exports)
  file(WRITE ${def} "LIBRARY ${dll}\nEXPORTS\n${exports}\n")
  # -k: the DLL's names carry no @bytes; the callers' symbols do.
  execute_process(COMMAND ${CMAKE_DLLTOOL} --input-def ${def} --dllname ${dll} --kill-at
                          --output-delaylib ${out} COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${CMAKE_OBJCOPY} --wildcard --localize-symbol=__imp_* ${out}
                  COMMAND_ERROR_IS_FATAL ANY)
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${out})
  if(ARGC GREATER 3)
    set_target_properties(${target} PROPERTIES INTERFACE_COMPILE_DEFINITIONS ${ARGV3})
  endif()
endfunction()
