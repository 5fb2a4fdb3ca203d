; Reads the timer A of each CIA while the other's timer A underflows every few cycles and has its latch written:
; neither chip's events nor writes move the other's count. The screen is blanked, so each round takes 21 cycles.

        .include "c64.inc"
        .include "bare.inc"

done    = $02
second  = $10                   ; CIA 2's timer A, the low byte in each round
first   = $20                   ; CIA 1's, likewise

ROUNDS  = 16
LATCH   = 4

        takeOverIrq idle
        lda     #$7F
        sta     CIA1_ICR
        sta     CIA2_ICR
        lda     #$0B            ; no bad lines from the next frame on
        sta     VIC_CTRL1
top:    bit     VIC_CTRL1
        bpl     top
bottom: bit     VIC_CTRL1
        bmi     bottom

        lda     #$FF
        sta     CIA2_TA
        sta     CIA2_TA + 1
        lda     #LATCH
        sta     CIA1_TA
        lda     #0
        sta     CIA1_TA + 1
        lda     #$11            ; load, start, continuous
        sta     CIA2_CRA
        sta     CIA1_CRA
        ldx     #0
round2: lda     CIA2_TA
        sta     second,x
        lda     #LATCH
        sta     CIA1_TA
        inx
        cpx     #ROUNDS
        bne     round2

        lda     #$FF
        sta     CIA1_TA
        sta     CIA1_TA + 1
        lda     #LATCH
        sta     CIA2_TA
        lda     #0
        sta     CIA2_TA + 1
        lda     #$11
        sta     CIA1_CRA
        sta     CIA2_CRA
        ldx     #0
round1: lda     CIA1_TA
        sta     first,x
        lda     #LATCH
        sta     CIA2_TA
        inx
        cpx     #ROUNDS
        bne     round1

        inc     done
idle:   jmp     idle
