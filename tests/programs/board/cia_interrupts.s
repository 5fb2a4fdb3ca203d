; Counts the IRQs of CIA 1's timer A and the NMIs of CIA 2's timer B, with the Kernal banked out.
; Each handler also changes a colour, so that the picture shows when it ran.

        .include "c64.inc"

irqs    = $02
nmis    = $03

IRQ_PERIOD = 1000
NMI_PERIOD = 2500

        .macro  store16 address, value
        lda     #<(value)
        sta     address
        lda     #>(value)
        sta     address + 1
        .endmacro

        sei
        lda     #$35
        sta     $01
        store16 $FFFE, irq
        store16 $FFFA, nmi
        store16 CIA1_TA, IRQ_PERIOD - 1
        store16 CIA2_TB, NMI_PERIOD - 3
        lda     #0
        sta     irqs
        sta     nmis
        lda     #$81
        sta     CIA1_ICR
        lda     #$82
        sta     CIA2_ICR
        lda     #$11
        sta     CIA1_CRA
        sta     CIA2_CRB
        cli
idle:   jmp     idle

irq:    inc     irqs
        inc     VIC_BORDERCOLOR
        bit     CIA1_ICR
        rti

nmi:    inc     nmis
        inc     VIC_BG_COLOR0
        bit     CIA2_ICR
        rti
