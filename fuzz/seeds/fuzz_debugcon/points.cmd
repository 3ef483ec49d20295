wpset 1000,4,w,wpdata!=0
wpset 1000,2,rw
rpset r1==5,"temp0=temp0+1; go"
go
go 20
