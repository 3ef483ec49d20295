; A Zoom program that only spins: the board stays silent.
spin:
	bra spin
