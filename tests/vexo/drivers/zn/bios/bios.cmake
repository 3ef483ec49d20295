# The ZN test BIOS, one image per board: its core and the board's module, C
# and MIPS assembly built by the cross toolchain into the 512 KB BIOS ROM,
# with its scene and font made into C arrays. Included by the tests and by the
# benchmarks, whichever comes first makes the target vexo_zn_bios; it sets
# bios_src and bios_out, and the global property VEXO_ZN_TEST_BIOS names the
# Tecmo board's image, VEXO_ZN_FRAME_BIOS the benchmarks' frame image.
if(TARGET vexo_zn_bios)
  return()
endif()
find_program(ZN_CROSS_GCC mipsel-linux-gnu-gcc REQUIRED)
find_program(ZN_CROSS_OBJCOPY mipsel-linux-gnu-objcopy REQUIRED)
get_property(zn_bios_python GLOBAL PROPERTY VEXO_PYTHON3)
set(bios_src ${CMAKE_CURRENT_LIST_DIR})
set(bios_out ${PROJECT_BINARY_DIR}/zn_bios)
set(bios_core ${bios_src}/start.S ${bios_src}/core.c ${bios_src}/timers.c ${bios_src}/input.c ${bios_src}/mesh.c ${bios_src}/mdec.c ${bios_src}/spu.c)
add_custom_command(OUTPUT ${bios_out}/scene.h
  COMMAND ${CMAKE_COMMAND} -E make_directory ${bios_out}
  COMMAND ${zn_bios_python} ${bios_src}/mkscene.py ${bios_src}/scene.txt ${bios_out}/scene.h
  DEPENDS ${bios_src}/mkscene.py ${bios_src}/scene.py ${bios_src}/scene.txt ${bios_src}/font.py
  COMMENT "Making the test BIOS's scene"
  VERBATIM)
add_custom_command(OUTPUT ${bios_out}/mesh.h
  COMMAND ${CMAKE_COMMAND} -E make_directory ${bios_out}
  COMMAND ${zn_bios_python} ${bios_src}/mesh.py ${bios_out}/mesh.h
  DEPENDS ${bios_src}/mesh.py ${PROJECT_SOURCE_DIR}/tests/devices/cpu/psx/gte_model.py
  COMMENT "Making the test BIOS's mesh"
  VERBATIM)
add_custom_command(OUTPUT ${bios_out}/spu.h
  COMMAND ${CMAKE_COMMAND} -E make_directory ${bios_out}
  COMMAND ${zn_bios_python} ${bios_src}/mkspu.py ${bios_out}/spu.h
  DEPENDS ${bios_src}/mkspu.py ${bios_src}/spu_sequence.py ${PROJECT_SOURCE_DIR}/tests/devices/sound/spu_model.py
    ${PROJECT_SOURCE_DIR}/tests/devices/sound/spu_render_script.txt
  COMMENT "Making the test BIOS's SPU sequence"
  VERBATIM)
# the MDEC frame's stream, encoded on the host by libjpeg as the decoder's tests do
find_package(JPEG REQUIRED)
add_executable(vexo_zn_mkmdec ${bios_src}/mkmdec.cpp)
target_include_directories(vexo_zn_mkmdec PRIVATE ${PROJECT_SOURCE_DIR}/tests/devices/cpu/psx)
target_link_libraries(vexo_zn_mkmdec PRIVATE vexo_util JPEG::JPEG)
add_custom_command(OUTPUT ${bios_out}/mdec.h ${bios_out}/mdec.ppm
  COMMAND ${CMAKE_COMMAND} -E make_directory ${bios_out}
  COMMAND vexo_zn_mkmdec ${bios_out}/mdec.h ${bios_out}/mdec.ppm
  DEPENDS vexo_zn_mkmdec
  COMMENT "Making the test BIOS's MDEC frame"
  VERBATIM)
set(zn_bios_flags -march=r3000 -mfp32 -msoft-float -EL -mno-abicalls -fno-pic -G0 -O2
  -ffreestanding -fno-builtin -nostdlib -static -Wall -Wextra -Werror -I${bios_out} -I${bios_src}
  -T ${bios_src}/bios.ld -Wl,--build-id=none)
set(zn_bios_images)
foreach(board tecmo visco acclaim nbajamex jdredd capcom taito_fx1a taito_fx1b bam2 atari cbaj raizing atlus)
  add_custom_command(OUTPUT ${bios_out}/${board}.bin
    COMMAND ${ZN_CROSS_GCC} ${zn_bios_flags} -o ${bios_out}/${board}.elf ${bios_core} ${bios_src}/${board}.c
    COMMAND ${ZN_CROSS_OBJCOPY} -O binary ${bios_out}/${board}.elf ${bios_out}/${board}.bin
    DEPENDS ${bios_core} ${bios_src}/${board}.c ${bios_src}/bios.h ${bios_src}/bios.ld ${bios_out}/scene.h ${bios_out}/mesh.h ${bios_out}/mdec.h ${bios_out}/spu.h
    COMMENT "Building the ZN test BIOS for the ${board} board"
    VERBATIM)
  list(APPEND zn_bios_images ${bios_out}/${board}.bin)
endforeach()
# the benchmarks' game-like frame: the same entry and handler, its own main
add_custom_command(OUTPUT ${bios_out}/frame.bin
  COMMAND ${ZN_CROSS_GCC} ${zn_bios_flags} -o ${bios_out}/frame.elf ${bios_src}/start.S ${bios_src}/frame.c
  COMMAND ${ZN_CROSS_OBJCOPY} -O binary ${bios_out}/frame.elf ${bios_out}/frame.bin
  DEPENDS ${bios_src}/start.S ${bios_src}/frame.c ${bios_src}/bios.h ${bios_src}/bios.ld
  COMMENT "Building the ZN frame BIOS"
  VERBATIM)
list(APPEND zn_bios_images ${bios_out}/frame.bin)
add_custom_target(vexo_zn_bios ALL DEPENDS ${zn_bios_images})
set_property(GLOBAL PROPERTY VEXO_ZN_TEST_BIOS ${bios_out}/tecmo.bin)
set_property(GLOBAL PROPERTY VEXO_ZN_FRAME_BIOS ${bios_out}/frame.bin)
