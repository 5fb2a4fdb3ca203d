; Six sprites along the first row of text, which has two solid white cells. Reads the collisions once a frame.

        .include "vic/video.inc"

spriteHits      = $10
backgroundHits  = $11
solid           = $3000
striped         = $3100

        .macro  place sprite, xPosition, colour, shape
        poke    VIC_SPR0_X + 2 * sprite, <xPosition
        poke    VIC_SPR0_Y + 2 * sprite, 50
        poke    VIC_SPR0_COLOR + sprite, colour
        poke    spritePointers + sprite, shape / 64
        .endmacro

        prepare
        fillPages solid, 1, $FF
        fillPages striped, 1, %00011011
        lda     #$FF
        .repeat 8, row
        sta     graphics + 8 + row
        .endrepeat
        lda     #1
        sta     screen + 20     ; X 184-191
        sta     colours + 20
        sta     screen + 25     ; X 224-231
        sta     colours + 25

        place   0, 100, 2, solid
        place   1, 112, 5, solid        ; half under sprite 0
        place   2, 180, 7, solid        ; in front of a cell
        place   3, 220, 8, solid        ; behind a cell
        place   4, 260, 4, striped      ; multicolour, twice the size
        place   5, 12, 3, solid         ; half under the border
        poke    VIC_SPR_BG_PRIO, $08
        poke    VIC_SPR_HI_X, $10
        sta     VIC_SPR_MCOLOR
        sta     VIC_SPR_EXP_X
        sta     VIC_SPR_EXP_Y
        poke    VIC_SPR_MCOLOR0, 9
        poke    VIC_SPR_MCOLOR1, 10
        poke    VIC_SPR_ENA, $3F

frame:  waitLine 100
        lda     $D01E
        sta     spriteHits
        lda     $D01F
        sta     backgroundHits
        waitLine 101
        jmp     frame
