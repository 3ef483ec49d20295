# The debugger's Z80 test system for a test program: its sources, the Z80
# core, and the program both processors start from, assembled by z80asm.
#   vexo_debug_z80_system(TARGET)
function(vexo_debug_z80_system target)
  find_program(VEXO_DEBUG_Z80ASM z80asm REQUIRED)
  set(dir ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  set(bin ${CMAKE_CURRENT_BINARY_DIR}/debug/z80_test_system.bin)
  add_custom_command(OUTPUT ${bin}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/debug
    COMMAND ${VEXO_DEBUG_Z80ASM} -o ${bin} ${dir}/z80_test_system.asm
    DEPENDS ${dir}/z80_test_system.asm
    COMMENT "Assembling the debugger's Z80 test program"
    VERBATIM)
  add_custom_target(${target}_z80_program DEPENDS ${bin})
  add_dependencies(${target} ${target}_z80_program)
  target_sources(${target} PRIVATE ${dir}/z80_test_system.cpp)
  set_source_files_properties(${dir}/z80_test_system.cpp PROPERTIES COMPILE_DEFINITIONS VEXO_DEBUG_Z80_PROGRAM="${bin}")
  target_link_libraries(${target} PRIVATE vexo_cpu_z80)
endfunction()
