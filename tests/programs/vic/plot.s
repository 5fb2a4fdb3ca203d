; Takes the place of the C library's PLOT, which also calls an unofficial address ($EA24) that the free Kernal uses
; for something else.

        .export PLOT

PLOT:   jmp     $FFF0
