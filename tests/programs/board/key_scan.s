; Scans the keyboard over and over, and leaves what it read with a set bit for each pin that was low.

        .include "c64.inc"

byColumn = $10                  ; 8 bytes: port B, with that bit of port A driven low
byRow    = $18                  ; 8 bytes: port A, with that bit of port B driven low

        .macro  scan driven, drivenDirection, sensed, sensedDirection, results
        .local  next
        ldx     #0
        stx     sensedDirection
        dex
        stx     drivenDirection
        ldx     #7
next:   lda     selects,x
        sta     driven
        lda     sensed
        eor     #$FF
        sta     results,x
        dex
        bpl     next
        .endmacro

        sei
again:  scan    CIA1_PRA, CIA1_DDRA, CIA1_PRB, CIA1_DDRB, byColumn
        scan    CIA1_PRB, CIA1_DDRB, CIA1_PRA, CIA1_DDRA, byRow
        jmp     again

selects:
        .byte   $FE, $FD, $FB, $F7, $EF, $DF, $BF, $7F
