step 3
over
out
bpset 10,r0==0,"go"
bpset 100
go
bpclear 1
step
