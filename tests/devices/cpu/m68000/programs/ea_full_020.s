| Index extension words, brief and full, one MOVE.L <ea>,D0 each: the
| addressing tests step through them with A0 = 0x10000 and D1 = 0x20.
	move.l	(0x10,%a0,%d1.l*4),%d0
	move.l	(0x1234,%a0,%d1.l),%d0
	move.l	([0x100,%a0]),%d0
	move.l	([0x100,%a0],0x8),%d0
	move.l	([0x100,%a0,%d1.l*4],0x8),%d0
	move.l	([0x100,%a0],%d1.l*4,0x8),%d0
	move.l	([0x12345,%a0],%d1.w,0x12345),%d0
	move.l	([0x100,%za0],%d1.l*4,-8),%d0
	move.l	(0x12345678,%za0,%d1.l*2),%d0
	move.l	(-0x1000,%a0,%zd1),%d0
	move.l	([%a0]),%d0
	move.l	(-0x1000,%za0,%zd1),%d0
