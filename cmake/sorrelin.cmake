# Shared helpers for the deliverables.

# sorrelin_export_map(<target> <file>): restrict the dynamic symbol table of a
# shared library to the patterns of a linker version script, so that template
# instantiations of the standard library never leak into the interface.
function(sorrelin_export_map target map)
  target_link_options(${target} PRIVATE "LINKER:--version-script=${map}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${map}")
endfunction()
