; Measures two moments of CIA 1 that a program sees: when a read of the interrupt register keeps its IRQ from being
; taken, and where a timer stands once it has been stopped.

        .include "c64.inc"
        .include "bare.inc"

done    = $02
taken   = $03
reads   = $10                   ; what the read of the interrupt register found, for each latch
takens  = $20                   ; whether the interrupt came, for each latch
stopped = $30                   ; timer A 4 cycles before it was stopped, 4 cycles after and 20 cycles after

FIRST_LATCH = 1
CASES   = 12

        takeOverIrq irq
        lda     #$81
        sta     CIA1_ICR
        lda     #0
        sta     CIA1_TA + 1
        ldx     #0

; The timer is started by the write of STA CIA1_CRA and underflows latch + 3 cycles later; the read of the interrupt
; register comes 10 cycles after that write.
next:   lda     #0
        sta     taken
        txa
        clc
        adc     #FIRST_LATCH
        sta     CIA1_TA
        lda     CIA1_ICR
        lda     #$19            ; one-shot, load, start
        cli
        sta     CIA1_CRA
        nop
        nop
        nop
        lda     CIA1_ICR
        .repeat 16
        nop
        .endrepeat
        sei
        sta     reads,x
        lda     taken
        sta     takens,x
        inx
        cpx     #CASES
        bne     next

        lda     #$FF
        sta     CIA1_TA
        sta     CIA1_TA + 1
        lda     #$11            ; load, start, continuous
        sta     CIA1_CRA
        nop
        nop
        nop
        ldy     #$00
        lda     CIA1_TA
        sty     CIA1_CRA        ; stop
        ldx     CIA1_TA
        sta     stopped
        stx     stopped + 1
        .repeat 6
        nop
        .endrepeat
        lda     CIA1_TA
        sta     stopped + 2
        inc     done
idle:   jmp     idle

irq:    pha
        lda     #1
        sta     taken
        lda     CIA1_ICR
        pla
        rti
