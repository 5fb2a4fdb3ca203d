; Times the same 1600 cycles of reading with the bus free, across a bad line, and across the life of sprites.

        .include "vic/video.inc"

done    = $10
results = $12                   ; four words: what was left of the timer

        prepare
        lda     #8
        .repeat 8, sprite
        sta     VIC_SPR0_Y + 2 * sprite
        .endrepeat
        poke    CIA1_TA, $FF
        sta     CIA1_TA + 1

        .macro  measure result, line, sprites
        waitLine 200
        poke    VIC_SPR_ENA, sprites
        waitLine line
        poke    CIA1_CRA, $11   ; load and start
        jsr     work
        poke    CIA1_CRA, $00
        lda     CIA1_TA
        sta     results + 2 * result
        lda     CIA1_TA + 1
        sta     results + 2 * result + 1
        .endmacro

        measure 0, 6, $00
        measure 1, 30, $00      ; ends after line 51 and before line 59
        measure 2, 6, $01
        measure 3, 6, $FF
        inc     done
idle:   jmp     idle

work:   delay   1600
        rts
