# vexo_mipsel_programs(TARGET SOURCES source.S ...): mipsel programs for the
# debugger tests of TARGET, built by the Debian cross toolchain. Each source
# is assembled by mipsel-linux-gnu-as, linked by ld at 0x80010000 (main RAM
# seen through kseg0) and turned into NAME.bin by objcopy; nm's symbol list
# goes into NAME.nm and objdump's disassembly into NAME.dis, beside it. TARGET
# links the PSX CPU and the programs' loader (mipsel_program.cpp) and finds
# the folder in mipsel_program_directory (mipsel_program.h). One call per
# target.
set(VEXO_MIPSEL_PROGRAM_BASE 0x80010000)
function(vexo_mipsel_programs target)
  cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
  find_program(VEXO_MIPSEL_AS mipsel-linux-gnu-as REQUIRED)
  find_program(VEXO_MIPSEL_LD mipsel-linux-gnu-ld REQUIRED)
  find_program(VEXO_MIPSEL_OBJCOPY mipsel-linux-gnu-objcopy REQUIRED)
  find_program(VEXO_MIPSEL_NM mipsel-linux-gnu-nm REQUIRED)
  find_program(VEXO_MIPSEL_OBJDUMP mipsel-linux-gnu-objdump REQUIRED)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_mipsel)
  set(outputs)
  foreach(source IN LISTS ARG_SOURCES)
    get_filename_component(name ${source} NAME_WE)
    set(base ${dir}/${name})
    add_custom_command(OUTPUT ${base}.bin ${base}.nm ${base}.dis
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND ${VEXO_MIPSEL_AS} -EL -march=r3000 -mno-shared -o ${base}.o ${source}
      COMMAND ${VEXO_MIPSEL_LD} -EL -Ttext=${VEXO_MIPSEL_PROGRAM_BASE} -e _start --build-id=none -o ${base}.elf ${base}.o
      COMMAND ${VEXO_MIPSEL_OBJCOPY} -O binary -j .text ${base}.elf ${base}.bin
      COMMAND sh -c "\"$1\" \"$2\" > \"$3\"" sh ${VEXO_MIPSEL_NM} ${base}.elf ${base}.nm
      COMMAND sh -c "\"$1\" -d -j .text \"$2\" > \"$3\"" sh ${VEXO_MIPSEL_OBJDUMP} ${base}.elf ${base}.dis
      DEPENDS ${source}
      COMMENT "Assembling the mipsel test program ${name}"
      VERBATIM)
    list(APPEND outputs ${base}.bin)
  endforeach()
  add_custom_target(${target}_mipsel DEPENDS ${outputs})
  add_dependencies(${target} ${target}_mipsel)
  # the folder reaches the program through one generated source, so that the
  # others' compile flags stay the same in every clone of the tree
  set(paths ${CMAKE_CURRENT_BINARY_DIR}/${target}_mipsel_paths.cpp)
  file(GENERATE OUTPUT ${paths} CONTENT
    "namespace emu_test::dbg { extern const char *const mipsel_program_directory; const char *const mipsel_program_directory = \"${dir}\"; }\n")
  target_sources(${target} PRIVATE ${paths} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/mipsel_program.cpp)
  set_source_files_properties(${paths} PROPERTIES SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
  target_link_libraries(${target} PRIVATE vexo_cpu_psx)
endfunction()
