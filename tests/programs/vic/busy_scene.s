; A game's load: eight multicolour sprites that move over a multicolour bitmap and are used four times a frame,
; raster interrupts that place them and change colours, three voices through the filter, and a busy main loop.

        .include "vic/video.inc"

band    = $10
phase   = $11
shape   = $0800

        prepare
        ldx     #0
paint:  txa
        .repeat 31, page
        sta     graphics + 256 * page,x
        .endrepeat
        .repeat 4, page
        sta     screen + 256 * page,x
        sta     colours + 256 * page,x
        .endrepeat
        ora     #%10011001
        sta     shape,x
        inx
        bne     paint

        .repeat 8, sprite
        poke    spritePointers + sprite, shape / 64 + sprite .mod 4
        poke    VIC_SPR0_COLOR + sprite, sprite + 2
        .endrepeat
        poke    VIC_SPR_MCOLOR0, 1
        poke    VIC_SPR_BG_PRIO, $55
        poke    VIC_SPR_ENA, $FF
        sta     VIC_SPR_MCOLOR
        poke    VIC_CTRL1, displayOn | $20
        poke    VIC_CTRL2, columns40 | $10

        .repeat 3, voice
        poke    SID_S1Hi + 7 * voice, $11 + $0B * voice
        poke    SID_PB1Hi + 7 * voice, $08
        poke    SID_SUR1 + 7 * voice, $A0
        poke    SID_Ctl1 + 7 * voice, ($10 << voice) | 1
        .endrepeat
        poke    SID_FltHi, $40
        poke    SID_FltCtl, $A7
        poke    SID_Amp, $1F

        setIrqHandler raster
        poke    band, 0
        poke    VIC_IRR, $0F
        poke    VIC_IMR, $01
        cli
busy:   inc     graphics + $1000,x
        inx
        jmp     busy

raster: pha
        txa
        pha
        ldx     band
        stx     VIC_BG_COLOR0
        clc
        lda     lines,x
        adc     #6
        .repeat 8, sprite
        sta     VIC_SPR0_Y + 2 * sprite
        .endrepeat
        lda     phase
        .repeat 8, sprite
        sta     VIC_SPR0_X + 2 * sprite
        adc     #29
        .endrepeat
        inx
        cpx     #4
        bne     :+
        ldx     #0
        inc     phase
        lda     phase
        sta     SID_S1Lo
        sta     SID_FltHi
:       stx     band
        lda     lines,x
        sta     VIC_HLINE
        poke    VIC_IRR, $01
        pla
        tax
        pla
        rti

lines:  .byte   50, 100, 150, 200
