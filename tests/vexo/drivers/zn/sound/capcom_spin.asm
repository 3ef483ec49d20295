; A Q-Sound board program that never programs the DSP: it spins with
; interrupts off and returns from every command's NMI.
          org 0
          di
spin:     jr spin

          ds 0x66 - $           ; z80asm's org does not pad
          retn
