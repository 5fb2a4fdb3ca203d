; Gives the REU the registers found at `setup`, times the command and a write to $FF00, and notes any interrupt.

        .include "c64.inc"
        .include "bare.inc"

REU     = $DF00

setup   = $10                   ; eleven bytes, one for each register
elapsed = $02                   ; cycles from before the command to after the write
status  = $03                   ; as the interrupt handler read it
irqs    = $04
done    = $05

        takeOverIrq irq
        ldx     #10
fill:   lda     setup,x
        sta     REU,x
        dex
        cpx     #1
        bne     fill

        lda     #$FF
        sta     CIA1_TA
        lda     #$11
        sta     CIA1_CRA
        lda     setup + 1
        sta     REU + 1
        sta     $FF00
        lda     CIA1_TA
        eor     #$FF
        sta     elapsed
        cli
        nop
        inc     done
idle:   jmp     idle

irq:    lda     REU
        sta     status
        inc     irqs
        rti
