# The programs we hand to users (installer.exe, mkinstaller.exe, the demo product's programs) are
# linked with address-space randomisation, DEP and high-entropy addresses, and shipped stripped: a
# stub with debug information is eight times the size of a stripped one.
function(pos_shipped_program target)
  if(WIN32)
    target_link_options(${target} PRIVATE -s -Wl,--dynamicbase,--nxcompat,--high-entropy-va)
  endif()
endfunction()
