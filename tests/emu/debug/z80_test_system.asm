; The program both processors of the debugger's Z80 test system run: a
; counter kept at 8000h, a call to step over and a loop to run in.
        org 0000h
start:  ld sp,0f000h
        xor a
loop:   inc a
        ld (8000h),a
        call sub
        jr loop
sub:    ld hl,1234h
        ret
