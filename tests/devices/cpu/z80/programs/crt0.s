; Start-up for the sdcc test programs: a stack, the initialised data copied
; into RAM, main, then HALT with interrupts off.
        .module crt0
        .globl  _main

        .area   _HEADER (ABS)
        .org    0x0000
        di
        ld      sp, #0xff00
        call    gsinit
        call    _main
done:
        halt
        jr      done

        .area   _HOME
        .area   _CODE
        .area   _INITIALIZER
        .area   _GSINIT
        .area   _GSFINAL

        .area   _DATA
        .area   _INITIALIZED
        .area   _BSEG
        .area   _BSS
        .area   _HEAP

        .area   _GSINIT
gsinit::
        ld      bc, #l__INITIALIZER
        ld      a, b
        or      a, c
        jr      z, gsinit_done
        ld      de, #s__INITIALIZED
        ld      hl, #s__INITIALIZER
        ldir
gsinit_done:

        .area   _GSFINAL
        ret
