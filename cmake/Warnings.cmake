# One place for the warnings every target of ours compiles with; warnings are errors.
function(pos_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wshadow -Wnon-virtual-dtor)
endfunction()

# Shipped code uses no exceptions and no run-time type information.
function(pos_shipped target)
  pos_warnings(${target})
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions -fno-rtti>)
endfunction()
