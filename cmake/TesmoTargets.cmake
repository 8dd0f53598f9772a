# Warnings for the project's own code; outside headers come in as SYSTEM.
function(tesmo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(TESMO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
