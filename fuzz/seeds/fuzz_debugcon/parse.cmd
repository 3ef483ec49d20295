temp0=5 // comment
temp1=max(temp0,3)*2; do temp1
BPS { 8 } , "R0 == 1"
bpset (1
nothing
go x==1
step 1,2

