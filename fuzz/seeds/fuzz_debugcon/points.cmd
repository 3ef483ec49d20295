wpset 1000,w,4,wpdata!=0
wpset 1000,rw,2
rpset r1==5,"temp0=temp0+1; go"
go
go 20
