; A link board program: it marks its RAM, reads and writes a port each, then
; counts in its RAM for ever.
          org 0
          ld sp, 0
          ld a, 0x5a
          ld (0x8000), a
          ld a, 0xc3
          in a, (0x12)          ; an unmapped port: the bus reads 0
          ld (0x8001), a
          ld a, 0x77
          out (0x34), a
          ld a, 0xa5
          ld (0xffff), a
count:    ld hl, (0x8002)
          inc hl
          ld (0x8002), hl
          jr count
