print 1,2,r0+r1
printf "PC=%04X %d%% %c\n",pc,-1,41
printf "%d%d",1
printf "%0999999999X",5
logerror "%08x\\",r0
help
help tr
help WPSET
symlist
symlist 0
symlist nosuch
input "ab{ENTER}"
dumpkbd
dumpkbd keys.txt
images
mount flop,x
unmount flop
source none.cmd
temp0=1; do b@10
