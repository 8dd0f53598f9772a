# One switch for the sanitizer builds; applies to every target of the project.
set(TESMO_SANITIZE "" CACHE STRING "address-undefined, thread or empty")

if(TESMO_SANITIZE STREQUAL "address-undefined")
  set(_tesmo_san_flags
      -fsanitize=address,undefined,float-cast-overflow
      -fno-sanitize-recover=all -fno-omit-frame-pointer)
elseif(TESMO_SANITIZE STREQUAL "thread")
  set(_tesmo_san_flags -fsanitize=thread -fno-omit-frame-pointer)
elseif(NOT TESMO_SANITIZE STREQUAL "")
  message(FATAL_ERROR "Unknown TESMO_SANITIZE value: ${TESMO_SANITIZE}")
endif()

if(_tesmo_san_flags)
  add_compile_options(${_tesmo_san_flags})
  add_link_options(${_tesmo_san_flags})
endif()
