; The UEP sound board's echo: each byte the main CPU sends comes back plus
; one. With the 600th byte sent back it starts a looping 8-bit PCM voice on
; the YMZ280B from sample address 0.
          org 0
          ld sp, 0
          ld hl, 0
          ld (0x8000), hl       ; bytes echoed
wait:     in a, (0x91)
          and 0x02
          jr z, wait
          in a, (0x90)
          inc a
          out (0x90), a
          ld hl, (0x8000)
          inc hl
          ld (0x8000), hl
          ld de, 600
          or a
          sbc hl, de
          jr nz, wait
          ld hl, voice
          ld b, (voice_end - voice) / 2
next:     ld a, (hl)
          out (0x84), a         ; register
          inc hl
          ld a, (hl)
          out (0x85), a         ; its value
          inc hl
          djnz next
          jr wait

voice:    db 0xff, 0x80         ; key-on allowed
          db 0x00, 0xff         ; pitch
          db 0x02, 0xff         ; level
          db 0x03, 0x08         ; centre
          db 0x20, 0x00, 0x40, 0x00, 0x60, 0x00   ; start
          db 0x21, 0x00, 0x41, 0x00, 0x61, 0x00   ; loop start
          db 0x22, 0x00, 0x42, 0x10, 0x62, 0x00   ; loop end
          db 0x23, 0x00, 0x43, 0x20, 0x63, 0x00   ; stop
          db 0x01, 0xd0         ; key on, 8-bit PCM, looping
voice_end:
